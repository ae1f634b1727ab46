// zndrk32: the talk program's entry point.
int main() { return 0; }
