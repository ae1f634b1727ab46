/* The benchmark's one watcher of what is on the screen: it polls the pixels
 * of top-level windows of one X display (MIT-SHM XShmGetImage of each whole
 * window), all watched windows every period, whatever program drew them,
 * and notes when each window's image changed (a 64-bit hash of its pixels).
 * It also lists, places and focuses top-level windows (there is no window
 * manager on the benchmark's display).
 *
 *   screen_watch DISPLAY      (commands on standard input, a line each)
 *
 *   list                    "window XID W H TITLE" per mapped top-level
 *   place XID X Y W H       moves and sizes it (and raises it)
 *   focus XID|none          keyboard focus
 *   period MS               poll period (default 2)
 *   watch XID...            watches these windows from now on (the notes so
 *                           far are dropped); "watch" alone stops watching
 *   quiet MS TIMEOUT        polls until no watched image changed for MS ms,
 *                           or TIMEOUT s: "quiet yes|no"
 *   log                     "change XID T HASH" per change seen, T on the
 *                           monotonic clock in seconds, then "rounds N T"
 *                           (polls, their mean time in ms, failed grabs:
 *                           a window that changed its size is read anew),
 *                           after "overflow" when changes were left out
 *
 * Every command ends with "ok" or "error: why". Nothing is sent anywhere
 * but the X server.
 */
#define _GNU_SOURCE
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/select.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

#define MAX_WATCHED 64
#define MAX_CHANGES 1000000

typedef struct {
    Window xid;
    XImage *image;
    XShmSegmentInfo shm;
    int width, height;
    uint64_t last;
    int seen;
    double changed_at;
} Watched;

typedef struct {
    Window xid;
    double at;
    uint64_t hash;
} Change;

static Display *display;
static Watched watched[MAX_WATCHED];
static int watched_count;
static Change *changes;
static long change_count;
static double period = 0.002;
static long rounds;
static double round_time;
static int x_error;
static long grab_errors;
static int overflow;

static double now(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

static int on_x_error(Display *d, XErrorEvent *e) {
    (void)d;
    x_error = e->error_code;
    return 0;
}

static uint64_t hash_bytes(const unsigned char *data, size_t size) {
    /* FNV-1a over 64-bit words: fast, and any changed pixel changes it. */
    uint64_t h = 1469598103934665603ull;
    size_t words = size / 8;
    const unsigned char *p = data;
    for (size_t i = 0; i < words; ++i, p += 8) {
        uint64_t w;
        memcpy(&w, p, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (size_t i = words * 8; i < size; ++i)
        h = (h ^ data[i]) * 1099511628211ull;
    return h;
}

static void release(Watched *w) {
    if (!w->image)
        return;
    XShmDetach(display, &w->shm);
    XDestroyImage(w->image);
    shmdt(w->shm.shmaddr);
    shmctl(w->shm.shmid, IPC_RMID, NULL);
    w->image = NULL;
}

static int prepare(Watched *w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, w->xid, &a))
        return 0;
    w->width = a.width;
    w->height = a.height;
    w->image = XShmCreateImage(display, a.visual, a.depth, ZPixmap, NULL, &w->shm, a.width,
                               a.height);
    if (!w->image)
        return 0;
    w->shm.shmid = shmget(IPC_PRIVATE, (size_t)w->image->bytes_per_line * a.height,
                          IPC_CREAT | 0600);
    if (w->shm.shmid < 0) {
        XDestroyImage(w->image);
        w->image = NULL;
        return 0;
    }
    w->shm.shmaddr = w->image->data = shmat(w->shm.shmid, NULL, 0);
    w->shm.readOnly = False;
    XShmAttach(display, &w->shm);
    XSync(display, False);
    return 1;
}

static void poll_once(void) {
    double start = now();
    for (int i = 0; i < watched_count; ++i) {
        Watched *w = &watched[i];
        x_error = 0;
        if (!w->image || !XShmGetImage(display, w->xid, w->image, 0, 0, AllPlanes) || x_error) {
            /* Its size changed (or it went): read its size again, next round. */
            ++grab_errors;
            release(w);
            x_error = 0;
            prepare(w);
            x_error = 0;
            continue;
        }
        double at = now();
        uint64_t h = hash_bytes((unsigned char *)w->image->data,
                                (size_t)w->image->bytes_per_line * w->height);
        if (!w->seen || h != w->last) {
            w->last = h;
            w->seen = 1;
            w->changed_at = at;
            if (change_count < MAX_CHANGES)
                changes[change_count++] = (Change){w->xid, at, h};
            else
                overflow = 1;
        }
    }
    ++rounds;
    round_time += now() - start;
}

/* Polls while waiting for standard input, at most until deadline. */
static int wait_input(double deadline) {
    for (;;) {
        double t = now();
        double left = deadline - t;
        if (watched_count) {
            poll_once();
            double wait = period - (now() - t);
            if (wait < 0)
                wait = 0;
            if (deadline > 0 && wait > deadline - now())
                wait = deadline - now() > 0 ? deadline - now() : 0;
            left = wait;
        } else if (deadline <= 0) {
            left = -1;
        }
        fd_set fds;
        FD_ZERO(&fds);
        FD_SET(0, &fds);
        struct timeval tv, *tvp = NULL;
        if (left >= 0) {
            tv.tv_sec = (long)left;
            tv.tv_usec = (long)((left - (long)left) * 1e6);
            tvp = &tv;
        }
        int ready = select(1, &fds, NULL, NULL, tvp);
        if (ready > 0)
            return 1;
        if (ready < 0 && errno != EINTR)
            return 0;
        if (deadline > 0 && now() >= deadline)
            return 0;
    }
}

static void list_windows(void) {
    Window root_return, parent, *children = NULL;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root_return, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes a;
        x_error = 0;
        if (!XGetWindowAttributes(display, children[i], &a) || x_error || a.map_state != IsViewable)
            continue;
        char *name = NULL;
        XTextProperty prop;
        Atom utf8 = XInternAtom(display, "_NET_WM_NAME", False);
        char title[512] = "";
        if (XGetTextProperty(display, children[i], &prop, utf8) && prop.value) {
            snprintf(title, sizeof title, "%s", (char *)prop.value);
            XFree(prop.value);
        } else if (XFetchName(display, children[i], &name) && name) {
            snprintf(title, sizeof title, "%s", name);
            XFree(name);
        }
        for (char *c = title; *c; ++c)
            if (*c == '\n' || *c == '\r')
                *c = ' ';
        printf("window %lu %d %d %s\n", children[i], a.width, a.height, title);
    }
    if (children)
        XFree(children);
}

static void log_changes(void) {
    for (long i = 0; i < change_count; ++i)
        printf("change %lu %.6f %016llx\n", changes[i].xid, changes[i].at,
               (unsigned long long)changes[i].hash);
    if (overflow)
        printf("overflow\n");
    printf("rounds %ld %.3f %ld\n", rounds, rounds ? round_time / rounds * 1000 : 0.0, grab_errors);
}

static const char *watch(char *args) {
    for (int i = 0; i < watched_count; ++i)
        release(&watched[i]);
    watched_count = 0;
    change_count = 0;
    rounds = 0;
    round_time = 0;
    grab_errors = 0;
    overflow = 0;
    for (char *word = strtok(args, " \t\n"); word; word = strtok(NULL, " \t\n")) {
        if (watched_count == MAX_WATCHED)
            return "too many windows";
        Watched *w = &watched[watched_count];
        memset(w, 0, sizeof *w);
        w->xid = strtoul(word, NULL, 0);
        if (!prepare(w))
            return "cannot read that window";
        ++watched_count;
    }
    return NULL;
}

static const char *quiet(double ms, double timeout) {
    double deadline = now() + timeout;
    double since = now();
    for (int i = 0; i < watched_count; ++i)
        watched[i].changed_at = since;
    while (now() < deadline) {
        double started = now();
        poll_once();
        double latest = 0;
        for (int i = 0; i < watched_count; ++i)
            if (watched[i].changed_at > latest)
                latest = watched[i].changed_at;
        if (now() - latest >= ms / 1000) {
            printf("quiet yes\n");
            return NULL;
        }
        double wait = period - (now() - started);
        if (wait <= 0)
            continue;
        struct timespec ts = {(time_t)wait, (long)((wait - (long)wait) * 1e9)};
        nanosleep(&ts, NULL);
    }
    printf("quiet no\n");
    return NULL;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: screen_watch DISPLAY\n");
        return 2;
    }
    display = XOpenDisplay(argv[1]);
    if (!display) {
        fprintf(stderr, "screen_watch: cannot open display %s\n", argv[1]);
        return 1;
    }
    if (!XShmQueryExtension(display)) {
        fprintf(stderr, "screen_watch: no MIT-SHM on %s\n", argv[1]);
        return 1;
    }
    XSetErrorHandler(on_x_error);
    changes = calloc(MAX_CHANGES, sizeof *changes);
    setvbuf(stdout, NULL, _IOFBF, 1 << 16);
    char line[4096];
    for (;;) {
        fflush(stdout);
        if (!wait_input(0))
            break;
        if (!fgets(line, sizeof line, stdin))
            break;
        char command[32] = "";
        int used = 0;
        if (sscanf(line, "%31s %n", command, &used) < 1)
            continue;
        char *rest = line + used;
        const char *error = NULL;
        x_error = 0;
        if (!strcmp(command, "list")) {
            list_windows();
        } else if (!strcmp(command, "place")) {
            unsigned long xid;
            int x, y, w, h;
            if (sscanf(rest, "%lu %d %d %d %d", &xid, &x, &y, &w, &h) != 5)
                error = "place XID X Y W H";
            else {
                XMoveResizeWindow(display, xid, x, y, (unsigned)w, (unsigned)h);
                XRaiseWindow(display, xid);
                XSync(display, False);
            }
        } else if (!strcmp(command, "focus")) {
            if (!strncmp(rest, "none", 4))
                XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
            else
                XSetInputFocus(display, strtoul(rest, NULL, 0), RevertToParent, CurrentTime);
            XSync(display, False);
        } else if (!strcmp(command, "period")) {
            period = atof(rest) / 1000;
        } else if (!strcmp(command, "watch")) {
            error = watch(rest);
        } else if (!strcmp(command, "quiet")) {
            double ms = 0, timeout = 0;
            if (sscanf(rest, "%lf %lf", &ms, &timeout) != 2)
                error = "quiet MS TIMEOUT";
            else
                error = quiet(ms, timeout);
        } else if (!strcmp(command, "log")) {
            log_changes();
        } else {
            error = "unknown command";
        }
        if (!error && x_error && strcmp(command, "quiet") && strcmp(command, "log"))
            error = "X error";
        if (error)
            printf("error: %s\n", error);
        else
            printf("ok\n");
    }
    return 0;
}
