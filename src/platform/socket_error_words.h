// Plain words for the WinSock error numbers the program shows.
//
// The numbers stay in the program's texts and the log as they are; these
// words follow them, so a Linux user learns which system error a number
// stands for, what happened and what to do about it.
#pragma once

#include <QString>
#include <string>

namespace zk {

struct SocketErrorWords {
    // The Linux error's name and meaning, for a caption: "EACCES, permission denied".
    std::string name;
    // What happened, one sentence.
    std::string happened;
    // What to do, one or two sentences.
    std::string remedy;
};

SocketErrorWords socket_error_words(int code);

// What happened or what to do in the user's language, where it is shown;
// the log keeps the English words.
QString shown_socket_words(const std::string& words);

// "Error #10013 (EACCES, permission denied)": the number as the program
// shows it, with its Linux meaning.
std::string numbered_socket_error(const char* prefix, int code);

} // namespace zk
