// The installer's texts in the desktop's language, from the program's
// translation files beside it (or installed), and Qt's own for its dialogs.
#pragma once

namespace zk {

void install_setup_translations();

} // namespace zk
