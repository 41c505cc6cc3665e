// Waits until the screen's pixel at x, y has the colour r,g,b, looking every millisecond, for ten
// seconds at most: a probe of a window's first frame far finer than a screenshot a look.
// usage: bench_wait_pixel <x> <y> <r,g,b>; exit status 0 once seen, 1 on time-out.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

int main(int argc, char **argv) {
    int red = 0;
    int green = 0;
    int blue = 0;
    if (argc != 4 || std::sscanf(argv[3], "%d,%d,%d", &red, &green, &blue) != 3) {
        std::fprintf(stderr, "usage: bench_wait_pixel <x> <y> <r,g,b>\n");
        return 2;
    }
    const auto x = static_cast<int16_t>(std::atoi(argv[1]));
    const auto y = static_cast<int16_t>(std::atoi(argv[2]));
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t *)> x11(
        xcb_connect(nullptr, nullptr), xcb_disconnect);
    if (xcb_connection_has_error(x11.get())) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x11.get())).data->root;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::unique_ptr<xcb_get_image_reply_t, void (*)(void *)> image(
            xcb_get_image_reply(
                x11.get(),
                xcb_get_image(x11.get(), XCB_IMAGE_FORMAT_Z_PIXMAP, root, x, y, 1, 1, ~0u),
                nullptr),
            std::free);
        if (image && xcb_get_image_data_length(image.get()) >= 3) {
            // A 24-bit TrueColor pixel, blue first.
            const uint8_t *pixel = xcb_get_image_data(image.get());
            if (pixel[2] == red && pixel[1] == green && pixel[0] == blue) {
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 1;
}
