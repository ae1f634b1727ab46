// Look-ups through the C library, which reads /etc/hosts and asks DNS as
// the system is set up to. Only IPv4 addresses are asked for, as the talk
// protocol carries nothing else. The task table is touched on the GUI thread
// only; the workers see nothing but their own copies.
#include "worker_resolver.h"

#include "winsock.h"

#include <QMetaObject>
#include <cstring>
#include <netdb.h>
#include <sys/socket.h>

namespace zk {
namespace {

// The WinSock look-up error for a getaddrinfo or getnameinfo result.
int lookup_error_from_gai(int code) {
    switch (code) {
    case EAI_NONAME:
        return WSAHOST_NOT_FOUND;
#ifdef EAI_NODATA
    case EAI_NODATA:
        return WSANO_DATA;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return WSANO_DATA;
#endif
    case EAI_AGAIN:
        return WSATRY_AGAIN;
    default:
        return WSANO_RECOVERY;
    }
}

// Resolves a name to its IPv4 addresses (blocking; worker thread).
int resolve_name(const std::string& name, HostEntry& entry) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    const int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (code != 0)
        return lookup_error_from_gai(code);
    entry.name = list->ai_canonname ? list->ai_canonname : name;
    for (const addrinfo* item = list; item; item = item->ai_next) {
        if (item->ai_family != AF_INET || item->ai_addrlen < sizeof(sockaddr_in))
            continue;
        sockaddr_in address{};
        std::memcpy(&address, item->ai_addr, sizeof address);
        const std::uint32_t net = address.sin_addr.s_addr;
        bool known = false;
        for (const std::uint32_t seen : entry.addresses)
            known = known || seen == net;
        if (!known)
            entry.addresses.push_back(net);
    }
    ::freeaddrinfo(list);
    return entry.addresses.empty() ? WSANO_DATA : 0;
}

// Finds the name of an IPv4 address (blocking; worker thread).
int resolve_address(std::uint32_t address_net, HostEntry& entry) {
    const sockaddr_in address = make_address(address_net, 0);
    char host[NI_MAXHOST] = {};
    const int code = ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), sizeof address,
                                   host, sizeof host, nullptr, 0, NI_NAMEREQD);
    if (code != 0)
        return lookup_error_from_gai(code);
    entry.name = host;
    entry.addresses = {address_net};
    return 0;
}

// The query key of a name or an address.
std::string name_key(const std::string& name) { return "name " + name; }
std::string address_key(std::uint32_t address_net) { return "addr " + dotted(address_net); }

} // namespace

WorkerResolver::WorkerResolver() {
    pool_.setMaxThreadCount(static_cast<int>(max_workers));
}

WorkerResolver::~WorkerResolver() {
    pool_.waitForDone();
}

TaskHandle WorkerResolver::start_task(MessageTarget* target, unsigned message, HostEntry* result) {
    if (!target || !result) {
        set_last_socket_error(WSAEINVAL);
        return 0;
    }
    const TaskHandle handle = next_handle_++;
    tasks_.emplace(handle, Task{target->target_id(), message, result});
    return handle;
}

TaskHandle WorkerResolver::get_host_by_name(MessageTarget* target, unsigned message,
                                            const std::string& name, HostEntry* result) {
    const TaskHandle handle = start_task(target, message, result);
    if (handle == 0)
        return 0;
    std::uint32_t address_net = 0;
    if (parse_dotted(name, address_net)) {
        post_answer(handle, HostEntry{name, {}, {address_net}}, 0);
        return handle;
    }
    // Names are what the user calls (or this PC's own): their own line.
    file(handle, name_key(name), LookupQueue::Lane::User,
         [name](HostEntry& entry) { return resolve_name(name, entry); });
    return handle;
}

TaskHandle WorkerResolver::get_host_by_addr(MessageTarget* target, unsigned message,
                                            std::uint32_t address_net, HostEntry* result) {
    const TaskHandle handle = start_task(target, message, result);
    if (handle == 0)
        return 0;
    // Addresses are the callers' from the network.
    file(handle, address_key(address_net), LookupQueue::Lane::Network,
         [address_net](HostEntry& entry) { return resolve_address(address_net, entry); });
    return handle;
}

void WorkerResolver::file(TaskHandle handle, const std::string& key, LookupQueue::Lane lane,
                          Job job) {
    switch (queue_.add(key, handle, lane)) {
    case LookupQueue::Admission::Start:
        jobs_[key] = std::move(job);
        run(key);
        break;
    case LookupQueue::Admission::Waiting:
        jobs_[key] = std::move(job);
        break;
    case LookupQueue::Admission::Joined:
        break;
    case LookupQueue::Admission::Refused:
        post_answer(handle, HostEntry{}, WSATRY_AGAIN);
        break;
    }
}

void WorkerResolver::run(const std::string& key) {
    const Job job = jobs_[key];
    pool_.start([this, key, job] {
        HostEntry entry;
        const int error = job(entry);
        QMetaObject::invokeMethod(
            &context_, [this, key, entry, error] { query_done(key, entry, error); },
            Qt::QueuedConnection);
    });
}

void WorkerResolver::run_waiting() {
    while (const std::optional<std::string> key = queue_.take_next())
        run(*key);
}

int WorkerResolver::cancel(TaskHandle handle) {
    if (tasks_.erase(handle) == 0) {
        set_last_socket_error(WSAEINVAL);
        return SOCKET_ERROR;
    }
    std::string dropped; // a waiting query that nobody wants any more never runs
    if (queue_.remove(handle, &dropped) && !dropped.empty())
        jobs_.erase(dropped);
    return 0;
}

bool WorkerResolver::wait_for_workers(int timeout_ms) {
    return pool_.waitForDone(timeout_ms);
}

void WorkerResolver::query_done(const std::string& key, const HostEntry& entry, int error) {
    jobs_.erase(key);
    const std::vector<TaskHandle> handles = queue_.finish(key);
    run_waiting(); // before the answers: a target may run a modal loop
    for (const TaskHandle handle : handles)
        finish(handle, entry, error);
}

void WorkerResolver::post_answer(TaskHandle handle, const HostEntry& entry, int error) {
    QMetaObject::invokeMethod(
        &context_, [this, handle, entry, error] { finish(handle, entry, error); },
        Qt::QueuedConnection);
}

void WorkerResolver::finish(TaskHandle handle, const HostEntry& entry, int error) {
    auto it = tasks_.find(handle);
    if (it == tasks_.end())
        return; // cancelled
    const Task task = it->second;
    tasks_.erase(it);
    // The buffer is the target's: once the target has gone, it may have gone too.
    MessageTarget* target = MessageTarget::find(task.target);
    if (!target)
        return;
    if (error == 0)
        *task.result = entry;
    send_message(target, task.message, static_cast<WPARAM>(handle), make_select_lparam(0, error));
}

} // namespace zk
