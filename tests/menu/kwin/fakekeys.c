/* Presses keys through KWin's fake-input protocol, as a keyboard would: the
 * compositor, and so its global shortcuts, see them as real key events.
 *
 * Reads one command per line from standard input and answers each on
 * standard output once the compositor has taken it in:
 *   down CODE | up CODE    a key (evdev code, e.g. 29 Left Ctrl) goes down/up
 *   sleep MS               waits
 * The answer is "ok SECONDS.NANOSECONDS" of CLOCK_MONOTONIC, taken just
 * before the request went out, so a caller can time what follows a press.
 * KWin offers the protocol to any client only when it runs with
 * KWIN_WAYLAND_NO_PERMISSION_CHECKS=1. */
#include "fake-input-client-protocol.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

static struct org_kde_kwin_fake_input* fake;

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4)
        fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int main(void) {
    struct wl_display* display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fakekeys: cannot connect to the Wayland display\n");
        return 1;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registry_listener, NULL);
    wl_display_roundtrip(display);
    if (!fake) {
        fprintf(stderr, "fakekeys: the compositor offers no org_kde_kwin_fake_input version 4\n");
        return 1;
    }
    org_kde_kwin_fake_input_authenticate(fake, "fakekeys", "the launcher's tests press keys");
    wl_display_roundtrip(display);

    char line[128];
    setvbuf(stdout, NULL, _IOLBF, 0);
    while (fgets(line, sizeof line, stdin)) {
        char word[16];
        unsigned long value;
        if (sscanf(line, "%15s %lu", word, &value) != 2) {
            fprintf(stderr, "fakekeys: cannot read \"%s\"\n", line);
            return 2;
        }
        struct timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (strcmp(word, "sleep") == 0) {
            struct timespec wait = {(time_t)(value / 1000), (long)(value % 1000) * 1000000L};
            nanosleep(&wait, NULL);
        } else if (strcmp(word, "down") == 0 || strcmp(word, "up") == 0) {
            org_kde_kwin_fake_input_keyboard_key(fake, (uint32_t)value, strcmp(word, "down") == 0 ? 1 : 0);
            if (wl_display_roundtrip(display) < 0) {
                fprintf(stderr, "fakekeys: the compositor went away\n");
                return 1;
            }
        } else {
            fprintf(stderr, "fakekeys: unknown command \"%s\"\n", word);
            return 2;
        }
        printf("ok %lld.%09ld\n", (long long)now.tv_sec, now.tv_nsec);
    }
    org_kde_kwin_fake_input_destroy(fake);
    wl_display_disconnect(display);
    return 0;
}
