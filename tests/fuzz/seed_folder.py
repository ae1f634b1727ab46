"""Writes a fuzz target's seeds, one file each, into the folder named on
the command line (default "seeds")."""
import os
import sys


def write_seeds(seeds):
    folder = sys.argv[1] if len(sys.argv) > 1 else "seeds"
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
