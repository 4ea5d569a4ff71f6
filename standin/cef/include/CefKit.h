/* The web-browser kit's C interface, as this program's stand-in kit offers
 * it: reference-counted objects are structures of function pointers whose
 * first member is the shared base; strings are UTF-16. The kit runs its own
 * threads: every client operation is called on a kit thread, never on the
 * thread that created the browser. An object handed to a set or send
 * operation gives the kit the caller's reference; a getter that returns an
 * object gives the caller a new reference. */
#ifndef CEF_KIT_H
#define CEF_KIT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Keeps the entry points visible to a program that links to the kit, even when the library is
   built with hidden symbols by default. The kit and its client meet through plain C structures:
   the client fills in handler structures and passes them in, and the kit calls back through their
   function pointers. The order and types of the members are thus a binary contract that both sides
   must be compiled against. */
#define CEF_EXPORT __attribute__((visibility("default")))

/* Has the width of char16_t, so text can pass between the two without conversion. */
typedef uint16_t cef_char16_t;

/* The length counts 16-bit units, not characters. The dtor member says how the text is released,
   so a string is emptied through cef_string_utf16_clear and not by freeing str directly. A
   zero-filled structure is a valid empty string and the usual starting state for an output. */
typedef struct _cef_string_utf16_t {
    cef_char16_t* str;
    size_t length;
    void (*dtor)(cef_char16_t* str);
} cef_string_utf16_t;
typedef cef_string_utf16_t cef_string_t;
/* A string on the heap that the caller must give back with cef_string_userfree_utf16_free. Getters
   that return it may return null for an empty value. */
typedef cef_string_t* cef_string_userfree_t;

typedef struct _cef_string_utf8_t {
    char* str;
    size_t length;
    void (*dtor)(char* str);
} cef_string_utf8_t;

/* Both containers are opaque handles: they are made by their alloc function, reached through the
   functions below and ended by their free function. */
typedef struct _cef_string_list_t* cef_string_list_t;
typedef struct _cef_string_multimap_t* cef_string_multimap_t;

/* Being the first member, the base shares its address with the object around it, so a pointer to
   either can be converted to the other. The size member holds the size of the whole structure, not
   of the base. */
typedef struct _cef_base_ref_counted_t {
    size_t size;
    void (*add_ref)(struct _cef_base_ref_counted_t* self);
    /* Gives one reference back; the object may be gone when this returns, so the pointer must not
       be used again without another reference. */
    int (*release)(struct _cef_base_ref_counted_t* self);
    int (*has_one_ref)(struct _cef_base_ref_counted_t* self);
} cef_base_ref_counted_t;

/* The numeric values cross the library boundary, so new kinds may only be added at the end. */
typedef enum {
    VTYPE_INVALID = 0,
    VTYPE_NULL,
    VTYPE_BOOL,
    VTYPE_INT,
    VTYPE_DOUBLE,
    VTYPE_STRING,
    VTYPE_BINARY,
    VTYPE_DICTIONARY,
    VTYPE_LIST,
} cef_value_type_t;

/* The browser's send operation accepts PID_RENDERER as its target, and the answers come back to
   the client with PID_RENDERER as their source. */
typedef enum { PID_BROWSER = 0, PID_RENDERER = 1 } cef_process_id_t;
typedef enum { RV_CANCEL = 0, RV_CONTINUE = 1 } cef_return_value_t;

/* Load error codes the kit reports. */
enum {
    /* The general failure, used for errors that have no code of their own here. */
    ERR_FAILED = -2,
    /* Stands for a load that was cancelled or interrupted by a policy decision; no load end
       follows from it. */
    ERR_ABORTED = -3,
    ERR_FILE_NOT_FOUND = -6,
    ERR_UNKNOWN_URL_SCHEME = -302,
};

/* Declared ahead because values, lists and dictionaries refer to each other. */
struct _cef_list_value_t;
struct _cef_dictionary_value_t;

/* A holder for one value of any kind. Ask get_type before get_list or get_dictionary, which make
   sense just for their own kind. */
typedef struct _cef_value_t {
    cef_base_ref_counted_t base;
    cef_value_type_t (*get_type)(struct _cef_value_t* self);
    struct _cef_list_value_t* (*get_list)(struct _cef_value_t* self);
    struct _cef_dictionary_value_t* (*get_dictionary)(struct _cef_value_t* self);
} cef_value_t;

typedef struct _cef_binary_value_t {
    cef_base_ref_counted_t base;
    size_t (*get_size)(struct _cef_binary_value_t* self);
} cef_binary_value_t;

/* An indexed sequence whose cells each have their own type. Check get_type before a typed getter,
   and release the objects that get_list and get_dictionary return. Process messages carry their
   arguments in such a list. */
typedef struct _cef_list_value_t {
    cef_base_ref_counted_t base;
    size_t (*get_size)(struct _cef_list_value_t* self);
    int (*set_size)(struct _cef_list_value_t* self, size_t size);
    cef_value_type_t (*get_type)(struct _cef_list_value_t* self, size_t index);
    int (*get_bool)(struct _cef_list_value_t* self, size_t index);
    int (*get_int)(struct _cef_list_value_t* self, size_t index);
    double (*get_double)(struct _cef_list_value_t* self, size_t index);
    cef_string_userfree_t (*get_string)(struct _cef_list_value_t* self, size_t index);
    struct _cef_dictionary_value_t* (*get_dictionary)(struct _cef_list_value_t* self, size_t index);
    struct _cef_list_value_t* (*get_list)(struct _cef_list_value_t* self, size_t index);
    int (*set_null)(struct _cef_list_value_t* self, size_t index);
    int (*set_bool)(struct _cef_list_value_t* self, size_t index, int value);
    int (*set_int)(struct _cef_list_value_t* self, size_t index, int value);
    int (*set_double)(struct _cef_list_value_t* self, size_t index, double value);
    int (*set_string)(struct _cef_list_value_t* self, size_t index, const cef_string_t* value);
    int (*set_binary)(struct _cef_list_value_t* self, size_t index, cef_binary_value_t* value);
    int (*set_dictionary)(
        struct _cef_list_value_t* self, size_t index, struct _cef_dictionary_value_t* value);
    int (*set_list)(struct _cef_list_value_t* self, size_t index, struct _cef_list_value_t* value);
    struct _cef_list_value_t* (*copy)(struct _cef_list_value_t* self);
} cef_list_value_t;

/* The keyed counterpart of the list, with the same rules on types and references. */
typedef struct _cef_dictionary_value_t {
    cef_base_ref_counted_t base;
    size_t (*get_size)(struct _cef_dictionary_value_t* self);
    /* Adds the keys to a list that the caller has allocated and later frees. */
    int (*get_keys)(struct _cef_dictionary_value_t* self, cef_string_list_t keys);
    cef_value_type_t (*get_type)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    int (*get_bool)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    int (*get_int)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    double (*get_double)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    cef_string_userfree_t (*get_string)(
        struct _cef_dictionary_value_t* self, const cef_string_t* key);
    struct _cef_dictionary_value_t* (*get_dictionary)(
        struct _cef_dictionary_value_t* self, const cef_string_t* key);
    cef_list_value_t* (*get_list)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    int (*set_null)(struct _cef_dictionary_value_t* self, const cef_string_t* key);
    int (*set_bool)(struct _cef_dictionary_value_t* self, const cef_string_t* key, int value);
    int (*set_int)(struct _cef_dictionary_value_t* self, const cef_string_t* key, int value);
    int (*set_double)(struct _cef_dictionary_value_t* self, const cef_string_t* key, double value);
    int (*set_string)(
        struct _cef_dictionary_value_t* self, const cef_string_t* key, const cef_string_t* value);
    int (*set_dictionary)(struct _cef_dictionary_value_t* self, const cef_string_t* key,
        struct _cef_dictionary_value_t* value);
    int (*set_list)(
        struct _cef_dictionary_value_t* self, const cef_string_t* key, cef_list_value_t* value);
} cef_dictionary_value_t;

/* A name with an argument list. The receiver decides by the name how to read the cells, so both
   ends must agree on the number and types of the arguments. */
typedef struct _cef_process_message_t {
    cef_base_ref_counted_t base;
    int (*is_valid)(struct _cef_process_message_t* self);
    cef_string_userfree_t (*get_name)(struct _cef_process_message_t* self);
    /* Gives a new reference to the list, to be released apart from the message. */
    cef_list_value_t* (*get_argument_list)(struct _cef_process_message_t* self);
} cef_process_message_t;

/* Receives text that is not available at once. The string passed to visit is cleared when visit
   returns, so a client that needs it longer must copy it. */
typedef struct _cef_string_visitor_t {
    cef_base_ref_counted_t base;
    void (*visit)(struct _cef_string_visitor_t* self, const cef_string_t* string);
} cef_string_visitor_t;

/* A main frame has identifier 1 and sub-frames count from 2. Loading and reading the source work
   for the main frame; for a sub-frame the load operations do nothing. */
typedef struct _cef_frame_t {
    cef_base_ref_counted_t base;
    int (*is_valid)(struct _cef_frame_t* self);
    /* Consumes the visitor's reference in every case. When there is no source to give, the visitor
       is released without a visit. */
    void (*get_source)(struct _cef_frame_t* self, cef_string_visitor_t* visitor);
    void (*load_url)(struct _cef_frame_t* self, const cef_string_t* url);
    void (*load_string)(struct _cef_frame_t* self, const cef_string_t* text, const cef_string_t* url);
    int (*is_main)(struct _cef_frame_t* self);
    int64_t (*get_identifier)(struct _cef_frame_t* self);
    cef_string_userfree_t (*get_url)(struct _cef_frame_t* self);
} cef_frame_t;

struct _cef_browser_host_t;

/* The browser object stays usable as a structure after closing, but its view is gone: navigation
   then has no effect and messages are refused. */
typedef struct _cef_browser_t {
    cef_base_ref_counted_t base;
    struct _cef_browser_host_t* (*get_host)(struct _cef_browser_t* self);
    void (*go_back)(struct _cef_browser_t* self);
    void (*go_forward)(struct _cef_browser_t* self);
    int (*get_identifier)(struct _cef_browser_t* self);
    cef_frame_t* (*get_main_frame)(struct _cef_browser_t* self);
    /* Consumes the message's reference even when it returns 0 for a wrong target or a closed
       browser. A return of 1 means the message was queued, not that it has been acted on. */
    int (*send_process_message)(
        struct _cef_browser_t* self, cef_process_id_t target, cef_process_message_t* message);
} cef_browser_t;

/* The pixels of a browser's view: 0xAARRGGBB rows top down. */
typedef struct _cef_snapshot_t {
    /* Rows follow each other without padding, so the pixel at x, y is pixels[y * width + x]. */
    uint32_t* pixels;
    int width;
    int height;
} cef_snapshot_t;

/* The part of a browser that deals with its window. Its operations can be called from other
   threads, because the work on the view is queued to the kit thread. */
typedef struct _cef_browser_host_t {
    cef_base_ref_counted_t base;
    cef_browser_t* (*get_browser)(struct _cef_browser_host_t* self);
    /* Returns before the browser is closed; the life-span handler's on_before_close tells when it
       happens. */
    void (*close_browser)(struct _cef_browser_host_t* self, int force_close);
    /* The offscreen GTK window, or null once the browser is closed. The pointer is borrowed and
       must not be destroyed by the caller. */
    void* (*get_window_handle)(struct _cef_browser_host_t* self);
    /* Moves and sizes the view; nonzero on success. */
    int (*set_bounds)(struct _cef_browser_host_t* self, int x, int y, int width, int height);
    /* Returns 0 for a closed browser and then leaves the four outputs untouched. */
    int (*get_bounds)(struct _cef_browser_host_t* self, int* x, int* y, int* width, int* height);
    /* Draws the view into a snapshot whose pixels are freed with free(). */
    int (*get_snapshot)(struct _cef_browser_host_t* self, cef_snapshot_t* snapshot);
} cef_browser_host_t;

/* get_header_map appends to the given map, so the caller starts with an empty one. set_header_map
   replaces the whole set, so a changed header is written back together with those to be kept. */
typedef struct _cef_request_t {
    cef_base_ref_counted_t base;
    cef_string_userfree_t (*get_url)(struct _cef_request_t* self);
    void (*get_header_map)(struct _cef_request_t* self, cef_string_multimap_t headers);
    void (*set_header_map)(struct _cef_request_t* self, cef_string_multimap_t headers);
} cef_request_t;

typedef struct _cef_request_callback_t {
    cef_base_ref_counted_t base;
    void (*cont)(struct _cef_request_callback_t* self, int allow);
} cef_request_callback_t;

/* The answer to a login challenge. It may be given during the handler call or later from another
   thread, and just the first answer counts. */
typedef struct _cef_auth_callback_t {
    cef_base_ref_counted_t base;
    void (*cont)(struct _cef_auth_callback_t* self, const cef_string_t* username,
        const cef_string_t* password);
    void (*cancel)(struct _cef_auth_callback_t* self);
} cef_auth_callback_t;

/* Refers to the menu about to be shown, so it is of use only during on_before_context_menu.
   Clearing it keeps the menu from appearing. */
typedef struct _cef_menu_model_t {
    cef_base_ref_counted_t base;
    int (*clear)(struct _cef_menu_model_t* self);
    int (*get_count)(struct _cef_menu_model_t* self);
} cef_menu_model_t;

typedef struct _cef_context_menu_params_t {
    cef_base_ref_counted_t base;
} cef_context_menu_params_t;

typedef struct _cef_drag_data_t {
    cef_base_ref_counted_t base;
} cef_drag_data_t;

/* Switches are bare names here, without values. */
typedef struct _cef_command_line_t {
    cef_base_ref_counted_t base;
    void (*append_switch)(struct _cef_command_line_t* self, const cef_string_t* name);
    int (*has_switch)(struct _cef_command_line_t* self, const cef_string_t* name);
} cef_command_line_t;

/* Creation takes its initial width and height from here. The on_before_popup operation receives a
   zeroed one. */
typedef struct _cef_window_info_t {
    void* parent_window;
    uint32_t style;
    int x;
    int y;
    int width;
    int height;
    int windowless_rendering_enabled;
} cef_window_info_t;

/* The size must be set to the size of the structure, as the kit itself does for popups. */
typedef struct _cef_browser_settings_t {
    size_t size;
} cef_browser_settings_t;

/* Initialisation fails unless multi_threaded_message_loop is nonzero, since the kit runs its loop
   on its own thread. An empty cache_path keeps website data in memory; otherwise data and cache go
   into subdirectories of that path. */
typedef struct _cef_settings_t {
    size_t size;
    int no_sandbox;
    cef_string_t browser_subprocess_path;
    int multi_threaded_message_loop;
    int windowless_rendering_enabled;
    int command_line_args_disabled;
    cef_string_t cache_path;
    cef_string_t resources_dir_path;
    cef_string_t locales_dir_path;
    int log_severity;
} cef_settings_t;

typedef struct _cef_main_args_t {
    void* instance;
} cef_main_args_t;

struct _cef_client_t;

/* on_after_created comes before the first load and on_before_close while the view still exists, so
   a client can set up and drop its own state between the two. */
typedef struct _cef_life_span_handler_t {
    cef_base_ref_counted_t base;
    /* A nonzero return refuses the popup, and so does leaving this pointer null. The client
       pointer starts as the opener's own client and may be replaced to give the popup another. */
    int (*on_before_popup)(struct _cef_life_span_handler_t* self, cef_browser_t* browser,
        cef_frame_t* frame, const cef_string_t* target_url, const cef_string_t* target_name,
        int disposition, int user_gesture, const void* features, cef_window_info_t* window_info,
        struct _cef_client_t** client, cef_browser_settings_t* settings, int* no_javascript_access);
    void (*on_after_created)(struct _cef_life_span_handler_t* self, cef_browser_t* browser);
    int (*do_close)(struct _cef_life_span_handler_t* self, cef_browser_t* browser);
    void (*on_before_close)(struct _cef_life_span_handler_t* self, cef_browser_t* browser);
} cef_life_span_handler_t;

/* For each document, a start is followed by an end. A failed load reports its error first, and
   unless it was aborted or had an unknown scheme, a start and an end follow the error. */
typedef struct _cef_load_handler_t {
    cef_base_ref_counted_t base;
    void (*on_loading_state_change)(struct _cef_load_handler_t* self, cef_browser_t* browser,
        int is_loading, int can_go_back, int can_go_forward);
    void (*on_load_start)(
        struct _cef_load_handler_t* self, cef_browser_t* browser, cef_frame_t* frame, int transition);
    /* The status passed is a fixed 200 and says nothing about the server's answer. */
    void (*on_load_end)(struct _cef_load_handler_t* self, cef_browser_t* browser,
        cef_frame_t* frame, int http_status_code);
    void (*on_load_error)(struct _cef_load_handler_t* self, cef_browser_t* browser,
        cef_frame_t* frame, int error_code, const cef_string_t* error_text,
        const cef_string_t* failed_url);
} cef_load_handler_t;

/* Lets the client steer navigation, headers and logins. */
typedef struct _cef_request_handler_t {
    cef_base_ref_counted_t base;
    /* A nonzero return cancels the navigation; a null pointer lets it proceed. */
    int (*on_before_browse)(struct _cef_request_handler_t* self, cef_browser_t* browser,
        cef_frame_t* frame, cef_request_t* request, int is_redirect);
    /* The kit passes null for the callback, so the answer has to be complete when this returns. */
    cef_return_value_t (*on_before_resource_load)(struct _cef_request_handler_t* self,
        cef_browser_t* browser, cef_frame_t* frame, cef_request_t* request,
        cef_request_callback_t* callback);
    /* A nonzero return promises an answer through the callback, now or later. A return of 0
       without an answer cancels the challenge. */
    int (*get_auth_credentials)(struct _cef_request_handler_t* self, cef_browser_t* browser,
        cef_frame_t* frame, int is_proxy, const cef_string_t* host, int port,
        const cef_string_t* realm, const cef_string_t* scheme, cef_auth_callback_t* callback);
} cef_request_handler_t;

typedef struct _cef_context_menu_handler_t {
    cef_base_ref_counted_t base;
    void (*on_before_context_menu)(struct _cef_context_menu_handler_t* self,
        cef_browser_t* browser, cef_frame_t* frame, cef_context_menu_params_t* params,
        cef_menu_model_t* model);
} cef_context_menu_handler_t;

typedef struct _cef_drag_handler_t {
    cef_base_ref_counted_t base;
    int (*on_drag_enter)(struct _cef_drag_handler_t* self, cef_browser_t* browser,
        cef_drag_data_t* drag_data, int mask);
} cef_drag_handler_t;

/* The root of what a client provides. A getter may be null or return null, and the kit then does
   without that handler. Each handler returned must carry a new reference, which the kit releases
   after the call, so a client that hands out a shared handler adds one first. */
typedef struct _cef_client_t {
    cef_base_ref_counted_t base;
    cef_context_menu_handler_t* (*get_context_menu_handler)(struct _cef_client_t* self);
    cef_drag_handler_t* (*get_drag_handler)(struct _cef_client_t* self);
    cef_life_span_handler_t* (*get_life_span_handler)(struct _cef_client_t* self);
    cef_load_handler_t* (*get_load_handler)(struct _cef_client_t* self);
    cef_request_handler_t* (*get_request_handler)(struct _cef_client_t* self);
    /* The message belongs to the kit and is released after this returns; a client that keeps it
       must add a reference. */
    int (*on_process_message_received)(struct _cef_client_t* self, cef_browser_t* browser,
        cef_process_id_t source_process, cef_process_message_t* message);
} cef_client_t;

/* Reached once during a successful initialisation, on the kit thread, while the initialising
   caller waits. It must therefore not wait for that caller. */
typedef struct _cef_browser_process_handler_t {
    cef_base_ref_counted_t base;
    void (*on_before_child_process_launch)(
        struct _cef_browser_process_handler_t* self, cef_command_line_t* command_line);
} cef_browser_process_handler_t;

typedef struct _cef_app_t {
    cef_base_ref_counted_t base;
    cef_browser_process_handler_t* (*get_browser_process_handler)(struct _cef_app_t* self);
} cef_app_t;

/* Each member is a string of its own that has to be cleared separately. */
typedef struct _cef_urlparts_t {
    cef_string_t spec;
    cef_string_t scheme;
    cef_string_t username;
    cef_string_t password;
    cef_string_t host;
    cef_string_t port;
    cef_string_t origin;
    cef_string_t path;
    cef_string_t query;
} cef_urlparts_t;

/* ---- entry points with working bodies (the rest report failure) ---------- */

CEF_EXPORT int cef_string_utf16_set(
    const cef_char16_t* src, size_t src_len, cef_string_utf16_t* output, int copy);
/* Releases the text and leaves the string empty, so it can be filled again. */
CEF_EXPORT void cef_string_utf16_clear(cef_string_utf16_t* string);
CEF_EXPORT int cef_string_utf16_cmp(const cef_string_utf16_t* a, const cef_string_utf16_t* b);
CEF_EXPORT int cef_string_utf8_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
CEF_EXPORT int cef_string_utf16_to_utf8(
    const cef_char16_t* src, size_t src_len, cef_string_utf8_t* output);
CEF_EXPORT int cef_string_utf8_set(const char* src, size_t src_len, cef_string_utf8_t* output, int copy);
CEF_EXPORT void cef_string_utf8_clear(cef_string_utf8_t* string);
CEF_EXPORT int cef_string_utf8_cmp(const cef_string_utf8_t* a, const cef_string_utf8_t* b);
CEF_EXPORT int cef_string_ascii_to_utf16(const char* src, size_t src_len, cef_string_utf16_t* output);
CEF_EXPORT cef_string_userfree_t cef_string_userfree_utf16_alloc(void);
/* Frees the text as well as the structure that holds it. */
CEF_EXPORT void cef_string_userfree_utf16_free(cef_string_userfree_t string);
CEF_EXPORT cef_string_utf8_t* cef_string_userfree_utf8_alloc(void);
CEF_EXPORT void cef_string_userfree_utf8_free(cef_string_utf8_t* string);
CEF_EXPORT cef_string_list_t cef_string_list_alloc(void);
CEF_EXPORT size_t cef_string_list_size(cef_string_list_t list);
CEF_EXPORT int cef_string_list_value(cef_string_list_t list, size_t index, cef_string_t* value);
CEF_EXPORT void cef_string_list_append(cef_string_list_t list, const cef_string_t* value);
CEF_EXPORT void cef_string_list_clear(cef_string_list_t list);
CEF_EXPORT void cef_string_list_free(cef_string_list_t list);
CEF_EXPORT cef_string_list_t cef_string_list_copy(cef_string_list_t list);
CEF_EXPORT cef_string_multimap_t cef_string_multimap_alloc(void);
CEF_EXPORT size_t cef_string_multimap_size(cef_string_multimap_t map);
/* A key can occur more than once, as HTTP headers can. This gives the number of values for one
   key, and the next function fetches each of them by its index from zero. */
CEF_EXPORT size_t cef_string_multimap_find_count(cef_string_multimap_t map, const cef_string_t* key);
CEF_EXPORT int cef_string_multimap_enumerate(
    cef_string_multimap_t map, const cef_string_t* key, size_t value_index, cef_string_t* value);
/* Here the index runs over all entries, not over distinct keys; the value at the same index
   belongs to the key. */
CEF_EXPORT int cef_string_multimap_key(cef_string_multimap_t map, size_t index, cef_string_t* key);
CEF_EXPORT int cef_string_multimap_value(cef_string_multimap_t map, size_t index, cef_string_t* value);
CEF_EXPORT int cef_string_multimap_append(
    cef_string_multimap_t map, const cef_string_t* key, const cef_string_t* value);
CEF_EXPORT void cef_string_multimap_clear(cef_string_multimap_t map);
CEF_EXPORT void cef_string_multimap_free(cef_string_multimap_t map);
CEF_EXPORT cef_list_value_t* cef_list_value_create(void);
CEF_EXPORT cef_dictionary_value_t* cef_dictionary_value_create(void);
CEF_EXPORT cef_process_message_t* cef_process_message_create(const cef_string_t* name);
CEF_EXPORT cef_value_t* cef_parse_json(const cef_string_t* json_string, int options);
CEF_EXPORT int cef_parse_url(const cef_string_t* url, cef_urlparts_t* parts);
CEF_EXPORT int cef_create_new_temp_directory(const cef_string_t* prefix, cef_string_t* new_temp_path);
CEF_EXPORT int cef_delete_file(const cef_string_t* path, int recursive);
CEF_EXPORT int cef_directory_exists(const cef_string_t* path);
CEF_EXPORT int cef_create_directory(const cef_string_t* path);
CEF_EXPORT int cef_execute_process(
    const cef_main_args_t* args, cef_app_t* application, void* windows_sandbox_info);
/* Returns nonzero when the kit is ready, also when it already was. */
CEF_EXPORT int cef_initialize(const cef_main_args_t* args, const cef_settings_t* settings,
    cef_app_t* application, void* windows_sandbox_info);
CEF_EXPORT void cef_shutdown(void);
/* Has no work to do, since the kit thread runs the loop. */
CEF_EXPORT void cef_do_message_loop_work(void);
/* Returns 1 once creation has been queued; the browser itself arrives through on_after_created.
   Success consumes the caller's client reference, while a return of 0 leaves it with the caller. */
CEF_EXPORT int cef_browser_host_create_browser(const cef_window_info_t* window_info,
    cef_client_t* client, const cef_string_t* url, const cef_browser_settings_t* settings,
    void* request_context);
/* The thread id is not looked at: the answer is whether the caller is on the kit thread. */
CEF_EXPORT int cef_currently_on(int thread_id);

#ifdef __cplusplus
}
#endif

#endif
