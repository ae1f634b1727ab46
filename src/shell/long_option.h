// The options a Linux user tries first: --help (or -h), --version, and any
// other "--" option, which the talk program's own "/" grammar would read as
// the name of a target file. They are answered on the terminal, before any
// window or box exists.
#pragma once

#include <QString>
#include <QStringList>

namespace zk {

enum class LongOption {
    None,    // the "/" grammar reads the line
    Help,    // --help or -h: the usage on standard output, status 0
    Version, // --version: name and version on standard output, status 0
    Unknown, // any other "--" option: the usage on standard error, status 2
};

struct LongOptionFound {
    LongOption kind = LongOption::None;
    QString text; // the option as given
};

// The first long option before the talk target, skipping the "/" options
// and the values of those that take one.
LongOptionFound find_long_option(const QStringList& arguments);

// "zndrk32 (Zandrik) 1.26, 64-bit".
QString version_line();

// The usage and option summary that --help prints.
QString terminal_usage();

} // namespace zk
