#pragma once
// The browser functions of web_library.js, as C++ sees them. Only platform/web includes this.

#include <cstdint>

extern "C" {
// Canvas, in canvas pixels (the page's CSS size times the device pixel ratio).
void tiltaim_canvas_size(int* width, int* height);
double tiltaim_device_pixel_ratio();
void tiltaim_canvas_begin(int width, int height);
void tiltaim_canvas_rect(float x, float y, float w, float h, float r, float g, float b, float a);
void tiltaim_canvas_shape(int kind, float x, float y, float w, float h, float r, float g, float b,
                          float a, int fill, float amount, float corner);
void tiltaim_canvas_text(const char* utf8, float x, float y, float size, float r, float g, float b,
                         float a);
void tiltaim_canvas_triangle(float x0, float y0, float x1, float y1, float x2, float y2, float r,
                             float g, float b, float a);
void tiltaim_canvas_clip_push(float x, float y, float w, float h);
void tiltaim_canvas_clip_pop();
// The canvas as a PNG download of that file name (its folders dropped).
void tiltaim_canvas_download(const char* name);
double tiltaim_text_width(const char* utf8, float size);

// Window.
int tiltaim_full_screen();
void tiltaim_set_full_screen(int on);
int tiltaim_has_focus();
void tiltaim_set_title(const char* utf8);
void tiltaim_keep_awake(int on);
void tiltaim_leave_page();

// Input: 1 down, 2 move, 3 up, 4 key down, 5 key up, 6 hover, 7 leave; 0 when none is left.
int tiltaim_next_input(int* kind, int* id, float* x, float* y);

// Orientation: alpha, beta, gamma (degrees) and the screen's angle (degrees); 0 when none came.
int tiltaim_orientation(double* out4);

// WebSocket to the page's own host: kinds 1 open, 2 message, 3 closed, 4 never opened; 0 none;
// -1 when `capacity` is too small (`length` tells how much is needed).
int tiltaim_ws_open();
void tiltaim_ws_close();
int tiltaim_ws_send(const std::uint8_t* bytes, int length);
int tiltaim_ws_pending();
int tiltaim_ws_next(std::uint8_t* out, int capacity, int* length);

// The served desktop's announcement: -1 when no new one arrived, else its full length.
void tiltaim_announcement_start(int interval_ms);
void tiltaim_announcement_stop();
int tiltaim_announcement_take(std::uint8_t* out, int capacity);
// malloc'ed; the caller frees it.
char* tiltaim_page_host();

// localStorage: malloc'ed text or nullptr; set gives 0 when the browser refused (full, private).
char* tiltaim_storage_get(const char* key);
int tiltaim_storage_set(const char* key, const char* value);

// Asynchronous (Asyncify): 1 when network news ended the sleep, 0 otherwise.
int tiltaim_sleep_until_frame(int hidden_ms);
int tiltaim_sleep_ms(int ms);
}

extern "C" {
// App services: malloc'ed name, or nullptr.
char* tiltaim_device_name();
void tiltaim_open_url(const char* utf8);
}
