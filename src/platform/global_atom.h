// A small atom table: the hand-over passes its target text as an atom.
#pragma once

#include <QString>
#include <cstdint>

namespace zk {

using ATOM = std::uint16_t;

// Adds text (or counts one more use of it); 0 on failure.
ATOM global_add_atom(const QString& text);
// The atom's text cut to buffer_size - 1 characters; false if there is no such atom.
bool global_get_atom_name(ATOM atom, QString& text, int buffer_size);
void global_delete_atom(ATOM atom);

} // namespace zk
