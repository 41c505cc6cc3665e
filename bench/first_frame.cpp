// One start of a program that shows an 800 x 576 window in the middle of the screen: the
// milliseconds from the start to the first frame, seen as the colour r,g,b at the window's pixel
// 400, 20; the CPU time that the program's main thread had taken by then, which a busy host blurs
// far less than the time on the clock; and the program's peak memory half a second later. The pixel
// is looked at every millisecond through one 1 x 1 GetImage, so the probe takes next to nothing
// from the program it watches, where a process spawned a look would take a core of a small machine.
// usage: bench_first_frame <r,g,b> <program> [arguments...]; prints "<ms> <peak KiB> <CPU ms>".
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using X11 = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)>;

struct Colour {
    int red = 0;
    int green = 0;
    int blue = 0;
};

bool HasColour(xcb_connection_t *x11, xcb_window_t root, int16_t x, int16_t y, Colour colour) {
    const std::unique_ptr<xcb_get_image_reply_t, void (*)(void *)> image(
        xcb_get_image_reply(
            x11, xcb_get_image(x11, XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u), nullptr),
        std::free);
    if (!image || xcb_get_image_data_length(image.get()) < 3) {
        return false;
    }
    // A 24-bit TrueColor pixel, blue first.
    const uint8_t *pixel = xcb_get_image_data(image.get());
    return pixel[2] == colour.red && pixel[1] == colour.green && pixel[0] == colour.blue;
}

long PeakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

// The CPU time of the main thread, whose task has the process's id.
double MainThreadCpuMs(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    long long nanoseconds = -1;
    schedstat >> nanoseconds;
    return nanoseconds / 1e6;
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char **argv) {
    Colour colour;
    if (argc < 3 ||
        std::sscanf(argv[1], "%d,%d,%d", &colour.red, &colour.green, &colour.blue) != 3) {
        std::fprintf(stderr, "usage: bench_first_frame <r,g,b> <program> [arguments...]\n");
        return 2;
    }
    const X11 x11(xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(x11.get())) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x11.get())).data;
    // Where a window centred as QRect::center() centres it has its pixel 400, 20.
    const auto x = static_cast<int16_t>((screen->width_in_pixels - 1) / 2 - 399 + 400);
    const auto y = static_cast<int16_t>((screen->height_in_pixels - 1) / 2 - 287 + 20);
    // The window of the run before may still be on the screen for a moment after its end.
    const Clock::time_point cleared = Clock::now() + std::chrono::seconds(2);
    while (HasColour(x11.get(), screen->root, x, y, colour)) {
        if (Clock::now() > cleared) {
            std::fprintf(stderr, "the screen shows the colour before the start\n");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The program's own output goes nowhere: the probe's is the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[2], &quiet, nullptr, argv + 2, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) {
        std::fprintf(stderr, "%s cannot be started: %s\n", argv[2], std::strerror(spawned));
        return 2;
    }
    while (!HasColour(x11.get(), screen->root, x, y, colour)) {
        if (waitpid(pid, nullptr, WNOHANG) != 0) {
            std::fprintf(stderr, "%s ended before its first frame\n", argv[2]);
            return 1;
        }
        if (Clock::now() - start > std::chrono::seconds(10)) {
            std::fprintf(stderr, "no first frame of %s\n", argv[2]);
            End(pid);
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const auto frame = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    const double cpu = MainThreadCpuMs(pid);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%lld %ld %.1f\n", static_cast<long long>(frame.count()), PeakKiB(pid), cpu);
    End(pid);
    return 0;
}
