// Opening the program's help at a context number.
//
// The help is HTML that the program ships in the resource file "zndrk32.hlp";
// the program installs a help window, tests a recorder.
#pragma once

#include <QString>

namespace zk {

constexpr unsigned HELP_CONTENTS_CONTEXT = 0;
constexpr unsigned HELP_HOSTNAME_PROBLEM = 0x30000;
constexpr unsigned HELP_GENERAL_CONFIG = 0x30001;

class Help {
public:
    virtual ~Help() = default;
    // Shows the help page of a context number (0: the contents page).
    virtual void show_help(unsigned context) = 0;
    // Shows help that a box offered just before the program closes: that
    // help may outlive the program until the user closes it, other help
    // closes with the program.
    virtual void show_closing_help(unsigned context) { show_help(context); }
};

Help& help();
Help* install_help(Help* help);

// Loads "zndrk32.hlp" from beside the executable or the build tree; the
// resource path of the page of a context, or of the contents page.
bool load_help_file();
QString help_page_for_context(unsigned context);

} // namespace zk
