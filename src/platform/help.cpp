// The help slot, the help file's loading and the table from context
// numbers to pages.
//
// "zndrk32.hlp" is a Qt binary resource holding the HTML pages under
// ":/help". It is looked for beside the executable, then in
// <prefix>/share/zandrik, then in the folders above the executable (tests
// run a few levels below the build tree's root, where the build writes it).
#include "help.h"

#include "service_slot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QResource>
#include <cstdio>

namespace zk {

namespace {

// Without a help window (engine tests) a help request only leaves a note.
class NoteHelp : public Help {
public:
    void show_help(unsigned context) override {
        std::fprintf(stderr, "help: %s\n", help_page_for_context(context).toLocal8Bit().constData());
    }
};

NoteHelp note_help;
ServiceSlot<Help> help_slot;
QString loaded_help_file;

const QString help_file_name = QStringLiteral("zndrk32.hlp");
constexpr int PARENT_LEVELS_SEARCHED = 4;

// Where the help file may be, in the order tried.
QStringList help_file_candidates() {
    QStringList candidates;
    if (!QCoreApplication::instance())
        return candidates;
    const QString app_dir = QCoreApplication::applicationDirPath();
    candidates << app_dir + QLatin1Char('/') + help_file_name
               << QDir::cleanPath(app_dir + QStringLiteral("/../share/zandrik/") + help_file_name);
    QDir dir(app_dir);
    for (int level = 0; level < PARENT_LEVELS_SEARCHED && dir.cdUp(); ++level)
        candidates << dir.filePath(help_file_name);
    return candidates;
}

struct ContextPage {
    unsigned context;
    const char* page;
};

// Context numbers of the program's help requests. Dialogs without a number
// of their own use 0x20000 plus their dialog resource number.
constexpr ContextPage context_pages[] = {
    {HELP_CONTENTS_CONTEXT, "index.html"},
    {57670, "index.html"},             // the "&Help" menu item and F1
    {57666, "index.html"},             // "&Index"
    {57668, "using_help.html"},        // "&Using Help"
    {HELP_HOSTNAME_PROBLEM, "hostname.html"},
    {HELP_GENERAL_CONFIG, "general.html"},
    {0x1000, "local_users.html"},
    {0x1001, "hotlist.html"},
    {0x20000 + 1000, "open_talk.html"}, // "Open Talk Connection"
    {0x20000 + 3669, "window_style.html"}, // "Window Style"
    {0x20000 + 2000, "answering.html"}, // the ring pop-up
    {0x20000 + 4000, "answering.html"}, // the answer list
    {0x20000 + 4001, "general.html"},
};

} // namespace

// The installed help, or one that only notes the request on stderr.
Help& help() { return help_slot.get(note_help); }

// Installs a help backend (nullptr: back to the note) and returns the previous one.
Help* install_help(Help* help) { return help_slot.install(help); }

namespace {

// The pages go with the application object, so nothing is left behind.
void unload_help_file() {
    if (loaded_help_file.isEmpty())
        return;
    QResource::unregisterResource(loaded_help_file);
    loaded_help_file.clear();
}

} // namespace

// Registers the help file's pages once; true when they are available.
bool load_help_file() {
    if (!loaded_help_file.isEmpty())
        return true;
    const QStringList candidates = help_file_candidates();
    for (const QString& candidate : candidates) {
        if (!QFileInfo(candidate).isFile())
            continue;
        const QString path = QFileInfo(candidate).absoluteFilePath();
        if (QResource::registerResource(path)) {
            loaded_help_file = path;
            qAddPostRoutine(unload_help_file);
            return true;
        }
    }
    return false;
}

// The resource path of the page for a context; unknown numbers give the contents.
QString help_page_for_context(unsigned context) {
    const char* page = "index.html";
    for (const ContextPage& entry : context_pages) {
        if (entry.context == context) {
            page = entry.page;
            break;
        }
    }
    return QStringLiteral(":/help/") + QLatin1String(page);
}

} // namespace zk
