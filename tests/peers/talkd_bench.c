/*
 * Load generator for talk daemons (ntalk, UDP): measures how fast a daemon
 * answers LOOK_UP and LEAVE_INVITE, one request at a time ("pingpong": round
 * trip and requests/s) and with several requests in flight ("flood":
 * requests/s), on an empty table and with many live invitations. Written in
 * C because a Python sender adds its own per-packet cost to the figures.
 *
 * Every slot in flight has its own connected UDP socket (like a real client),
 * so each answer belongs to exactly one request. A request unanswered after
 * the time-out counts as lost; its socket is replaced so a late answer cannot
 * be taken for the next one. Every phase has a fixed request count and a
 * bound on its time. Invitations the run leaves are deleted again, because
 * the netkit daemon crashes on the first request after one expires.
 *
 *   talkd_bench [--host 127.0.0.1] [--port 518] [--count 20000]
 *               [--pingpong-count 10000] [--inflight 16] [--invites 1000]
 *               [--timeout-ms 250] [--max-seconds 60] [--no-spin]
 *
 * One at a time, the sender spins on its socket instead of sleeping in
 * poll(): a sleeping sender adds its own wake-up (about 10 us here) to every
 * round trip, which caps a trivial responder near 35 000/s instead of 50 000.
 * --no-spin measures the way a sleeping client sees it.
 *
 * What is sent: LOOK_UP from "zkbench" for an invitation by "zknobody",
 * which is never there, so a daemon searches its whole table (expected
 * answer NOT_HERE); LEAVE_INVITE from "zkbench" to "zkpeer" again and again,
 * which refreshes one entry (expected SUCCESS); the filled table holds
 * --invites invitations "zkb00000"... to "zkpeer", left one by one before
 * the LOOK_UP phase "lookup_full" and deleted after it. The netkit daemon
 * answers a new LEAVE_INVITE with the answer code of its previous response
 * (NOT_HERE after a missed LOOK_UP), so its first LEAVE_INVITE shows up as
 * one unexpected answer.
 *
 * Prints one line per measurement:
 *   result phase=<lookup|leave|lookup_full> mode=<pingpong|flood> count=N
 *          answered=N lost=N unexpected=N seconds=S rate=R median_us=U p99_us=U
 *          [timed_out=1] [first_unexpected=length/vers/type/answer]
 * and "invites left=N refused=N deleted=N" for the filled table. Exit status:
 * 0 when every phase ran, 1 when the daemon never answered or a phase ran
 * out of time, 2 on a usage error. Sends only to the given host, which the
 * caller keeps on loopback.
 *
 * Built by tests/peers/bench.sh: cc -O2 -o talkd_bench talkd_bench.c
 */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { LEAVE_INVITE = 0, LOOK_UP = 1, DELETE = 2 };
enum { SUCCESS = 0, NOT_HERE = 1 };
enum { REQUEST_SIZE = 84, RESPONSE_SIZE = 24, MAX_SLOTS = 256 };

struct options {
    const char *host;
    int port;
    long count;
    long pingpong_count;
    int inflight;
    int invites;
    int timeout_ms;
    int max_seconds;
    int spin;
};

struct slot {
    int fd;
    int busy;
    int64_t sent_ns;
    unsigned char request[REQUEST_SIZE];
};

struct request_kind {
    int type;
    int expected_answer;
    const char *l_name;
    const char *r_name;
    uint32_t id_num;
};

static struct sockaddr_in daemon_addr;

/* Gives the monotonic clock in nanoseconds. */
static int64_t now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* Writes a 32-bit value in network order. */
static void put_u32(unsigned char *at, uint32_t value) {
    at[0] = (unsigned char)(value >> 24);
    at[1] = (unsigned char)(value >> 16);
    at[2] = (unsigned char)(value >> 8);
    at[3] = (unsigned char)value;
}

/* Reads a 32-bit value in network order. */
static uint32_t get_u32(const unsigned char *at) {
    return (uint32_t)at[0] << 24 | (uint32_t)at[1] << 16 | (uint32_t)at[2] << 8 | at[3];
}

/* Writes a talk socket address: family 2 in network order, port, address. */
static void put_address(unsigned char *at, const struct sockaddr_in *address) {
    memset(at, 0, 16);
    at[1] = 2;
    memcpy(at + 2, &address->sin_port, 2);
    memcpy(at + 4, &address->sin_addr, 4);
}

/* The local address requests leave from; 0 lets the system choose. */
static uint32_t source_address;

/* Opens a UDP socket connected to the daemon (from source_address, if set). */
static int open_socket(void) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    struct sockaddr_in from = {.sin_family = AF_INET, .sin_addr.s_addr = source_address};
    if (fd < 0 || (source_address && bind(fd, (const struct sockaddr *)&from, sizeof from) != 0)
        || connect(fd, (const struct sockaddr *)&daemon_addr, sizeof daemon_addr) != 0) {
        perror("talkd_bench: socket");
        exit(1);
    }
    return fd;
}

/* Builds a request whose ctl_addr is the slot's own socket address. */
static void build_request(struct slot *slot, const struct request_kind *kind) {
    struct sockaddr_in own;
    socklen_t length = sizeof own;
    getsockname(slot->fd, (struct sockaddr *)&own, &length);
    unsigned char *m = slot->request;
    memset(m, 0, REQUEST_SIZE);
    m[0] = 1;
    m[1] = (unsigned char)kind->type;
    put_u32(m + 4, kind->id_num);
    put_address(m + 8, &own);
    put_address(m + 24, &own);
    put_u32(m + 40, (uint32_t)getpid());
    strncpy((char *)m + 44, kind->l_name, 12);
    strncpy((char *)m + 56, kind->r_name, 12);
}

/* Orders two round trips for qsort. */
static int compare_ns(const void *a, const void *b) {
    int64_t x = *(const int64_t *)a, y = *(const int64_t *)b;
    return (x > y) - (x < y);
}

struct outcome {
    long answered, lost, unexpected;
    double seconds;
    double median_us, p99_us;
    int timed_out;
    uint32_t last_id;
    int last_answer;
    char first_unexpected[64];
};

/*
 * Sends `count` requests of one kind with `inflight` in flight and waits for
 * their answers, or their time-out, within max_seconds.
 */
static struct outcome run_requests(const struct options *o, const struct request_kind *kind,
                                   long count, int inflight, int timeout_ms) {
    struct outcome r = {0};
    struct slot slots[MAX_SLOTS];
    struct pollfd fds[MAX_SLOTS];
    int64_t *trips = calloc((size_t)count + 1, sizeof *trips);
    long issued = 0, trip_count = 0;
    int64_t timeout_ns = (int64_t)timeout_ms * 1000000;
    int64_t start = now_ns(), end_by = start + (int64_t)o->max_seconds * 1000000000;

    if (inflight > count) inflight = (int)count;
    for (int i = 0; i < inflight; ++i) {
        slots[i].fd = open_socket();
        slots[i].busy = 0;
        build_request(&slots[i], kind);
    }
    while (r.answered + r.lost < count) {
        int64_t now = now_ns();
        if (now > end_by) {
            r.timed_out = 1;
            break;
        }
        int64_t next_deadline = end_by;
        for (int i = 0; i < inflight; ++i) {
            struct slot *s = &slots[i];
            if (s->busy && now - s->sent_ns > timeout_ns) {
                /* Lost: a fresh socket, so a late answer is dropped by the kernel. */
                r.lost++;
                s->busy = 0;
                close(s->fd);
                s->fd = open_socket();
                build_request(s, kind);
            }
            if (!s->busy && issued < count) {
                s->sent_ns = now_ns();
                if (send(s->fd, s->request, REQUEST_SIZE, 0) == REQUEST_SIZE) {
                    s->busy = 1;
                    issued++;
                } else if (errno != EAGAIN && errno != ECONNREFUSED) {
                    perror("talkd_bench: send");
                }
            }
            if (s->busy && s->sent_ns + timeout_ns < next_deadline) next_deadline = s->sent_ns + timeout_ns;
            fds[i].fd = s->fd;
            fds[i].events = POLLIN;
            fds[i].revents = 0;
        }
        if (inflight == 1 && o->spin) {
            /* One at a time: spin on the socket, so our own wake-up is not in the round trip. */
            if (!slots[0].busy) continue;
            unsigned char peek;
            while (recv(slots[0].fd, &peek, 1, MSG_PEEK | MSG_DONTWAIT) < 0 && errno == EAGAIN
                   && now_ns() < next_deadline) {
            }
            fds[0].revents = POLLIN;
        } else {
            int wait_ms = (int)((next_deadline - now_ns()) / 1000000) + 1;
            if (wait_ms < 0) wait_ms = 0;
            if (poll(fds, (nfds_t)inflight, wait_ms) <= 0) continue;
        }
        for (int i = 0; i < inflight; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLERR))) continue;
            struct slot *s = &slots[i];
            unsigned char answer[512];
            ssize_t got = recv(s->fd, answer, sizeof answer, MSG_DONTWAIT);
            if (got < 0 || !s->busy) continue; /* ICMP errors: the time-out counts them */
            int64_t trip = now_ns() - s->sent_ns;
            s->busy = 0;
            r.answered++;
            trips[trip_count++] = trip;
            if (got != RESPONSE_SIZE || answer[0] != 1 || answer[1] != kind->type
                || answer[2] != kind->expected_answer) {
                if (r.unexpected++ == 0)
                    snprintf(r.first_unexpected, sizeof r.first_unexpected, " first_unexpected=%zd/%d/%d/%d",
                             got, answer[0], answer[1], answer[2]);
            }
            if (got >= 8) {
                r.last_answer = answer[2];
                r.last_id = get_u32(answer + 4);
            }
        }
    }
    r.seconds = (double)(now_ns() - start) / 1e9;
    if (trip_count > 0) {
        qsort(trips, (size_t)trip_count, sizeof *trips, compare_ns);
        r.median_us = (double)trips[trip_count / 2] / 1000.0;
        r.p99_us = (double)trips[(trip_count * 99) / 100] / 1000.0;
    }
    for (int i = 0; i < inflight; ++i) close(slots[i].fd);
    free(trips);
    return r;
}

/* Prints one measurement line. */
static void print_result(const char *phase, const char *mode, long count, const struct outcome *r) {
    printf("result phase=%s mode=%s count=%ld answered=%ld lost=%ld unexpected=%ld seconds=%.3f "
           "rate=%.0f median_us=%.1f p99_us=%.1f%s%s\n",
           phase, mode, count, r->answered, r->lost, r->unexpected, r->seconds,
           r->seconds > 0 ? (double)r->answered / r->seconds : 0.0, r->median_us, r->p99_us,
           r->timed_out ? " timed_out=1" : "", r->first_unexpected);
    fflush(stdout);
}

/* Measures one request kind one at a time and then with several in flight. */
static int measure(const struct options *o, const char *phase, const struct request_kind *kind) {
    struct outcome a = run_requests(o, kind, o->pingpong_count, 1, o->timeout_ms);
    print_result(phase, "pingpong", o->pingpong_count, &a);
    struct outcome b = run_requests(o, kind, o->count, o->inflight, o->timeout_ms);
    print_result(phase, "flood", o->count, &b);
    return a.timed_out || b.timed_out;
}

/* Sends one request and waits for its answer; returns the answer code or -1. */
static int ask_once(const struct options *o, const struct request_kind *kind, uint32_t *id) {
    struct outcome r = run_requests(o, kind, 1, 1, o->timeout_ms * 4);
    if (r.answered != 1) return -1;
    if (id) *id = r.last_id;
    return r.last_answer;
}

/* Deletes the invitation with this id and names: 1 done, 0 refused, -1 no answer. */
static int delete_invite(const struct options *o, uint32_t id, const char *l_name, const char *r_name) {
    struct request_kind kind = {DELETE, SUCCESS, l_name, r_name, id};
    int answer = ask_once(o, &kind, NULL);
    return answer < 0 ? -1 : answer == SUCCESS;
}

/* A daemon may give each host only a share of its table (Zandrik: 32), so
 * on loopback the filled table's invitations come from 127.0.1.x, a few
 * per address, as from many hosts; elsewhere from the one address. */
#define INVITES_PER_SOURCE 16
static void use_source_of_invite(const struct options *o, int i) {
    if (strncmp(o->host, "127.", 4) != 0) return;
    source_address = htonl(0x7F000100u + 1u + (uint32_t)(i / INVITES_PER_SOURCE) % 250u);
}

/* Gives the caller name of the i-th invitation of the filled table. */
static const char *invite_name(int i) {
    static char name[16];
    snprintf(name, sizeof name, "zkb%05d", i % 100000);
    return name;
}

/* Reads the command line into options; exits 2 on an error. */
static void parse_options(int argc, char **argv, struct options *o) {
    *o = (struct options){"127.0.0.1", 518, 20000, 10000, 16, 1000, 250, 60, 1};
    for (int i = 1; i < argc; ++i) {
        const char *name = argv[i];
        if (!strcmp(name, "--no-spin")) {
            o->spin = 0;
            continue;
        }
        const char *value = i + 1 < argc ? argv[i + 1] : NULL;
        if (!value) {
            fprintf(stderr, "talkd_bench: %s needs a value\n", name);
            exit(2);
        }
        ++i;
        if (!strcmp(name, "--host")) o->host = value;
        else if (!strcmp(name, "--port")) o->port = atoi(value);
        else if (!strcmp(name, "--count")) o->count = atol(value);
        else if (!strcmp(name, "--pingpong-count")) o->pingpong_count = atol(value);
        else if (!strcmp(name, "--inflight")) o->inflight = atoi(value);
        else if (!strcmp(name, "--invites")) o->invites = atoi(value);
        else if (!strcmp(name, "--timeout-ms")) o->timeout_ms = atoi(value);
        else if (!strcmp(name, "--max-seconds")) o->max_seconds = atoi(value);
        else {
            fprintf(stderr, "talkd_bench: unknown option %s\n", name);
            exit(2);
        }
    }
    if (o->inflight < 1 || o->inflight > MAX_SLOTS || o->count < 1 || o->pingpong_count < 1
        || o->invites < 0 || o->timeout_ms < 1 || o->max_seconds < 1) {
        fprintf(stderr, "talkd_bench: option out of range\n");
        exit(2);
    }
}

int main(int argc, char **argv) {
    struct options o;
    parse_options(argc, argv, &o);
    daemon_addr.sin_family = AF_INET;
    daemon_addr.sin_port = htons((uint16_t)o.port);
    if (inet_pton(AF_INET, o.host, &daemon_addr.sin_addr) != 1) {
        fprintf(stderr, "talkd_bench: %s is not an IPv4 address\n", o.host);
        return 2;
    }

    /* The first datagram may have to start the daemon: wait up to 10 s. */
    struct request_kind probe = {LOOK_UP, NOT_HERE, "zkbench", "zknobody", 0};
    int answered = 0;
    for (int i = 0; i < 40 && !answered; ++i)
        answered = run_requests(&o, &probe, 1, 1, 250).answered == 1;
    if (!answered) {
        fprintf(stderr, "talkd_bench: no answer from %s:%d\n", o.host, o.port);
        return 1;
    }
    run_requests(&o, &probe, 500, 1, o.timeout_ms); /* warm-up */

    int failed = measure(&o, "lookup", &probe);

    struct request_kind leave = {LEAVE_INVITE, SUCCESS, "zkbench", "zkpeer", 0};
    failed |= measure(&o, "leave", &leave);
    uint32_t leave_id = 0;
    if (ask_once(&o, &leave, &leave_id) == SUCCESS) delete_invite(&o, leave_id, "zkbench", "zkpeer");

    /* Fill the table with distinct invitations, then look up a name in none. */
    uint32_t *ids = calloc((size_t)o.invites + 1, sizeof *ids);
    int *taken = calloc((size_t)o.invites + 1, sizeof *taken);
    int left = 0, refused = 0, deleted = 0, silent = 0;
    for (int i = 0; i < o.invites && silent < 5; ++i) {
        struct request_kind kind = {LEAVE_INVITE, SUCCESS, invite_name(i), "zkpeer", 0};
        use_source_of_invite(&o, i);
        int answer = ask_once(&o, &kind, &ids[i]);
        taken[i] = answer == SUCCESS;
        silent = answer < 0 ? silent + 1 : 0;
        if (taken[i]) left++;
        else refused++;
    }
    if (silent >= 5) {
        fprintf(stderr, "talkd_bench: the daemon stopped answering while the table was filled\n");
        return 1;
    }
    source_address = 0;
    failed |= measure(&o, "lookup_full", &probe);
    for (int i = 0; i < o.invites && silent < 5; ++i) {
        if (!taken[i]) continue;
        use_source_of_invite(&o, i);
        int gone = delete_invite(&o, ids[i], invite_name(i), "zkpeer");
        deleted += gone > 0;
        silent = gone < 0 ? silent + 1 : 0;
    }
    printf("invites left=%d refused=%d deleted=%d\n", left, refused, deleted);
    free(ids);
    free(taken);
    return failed ? 1 : 0;
}
