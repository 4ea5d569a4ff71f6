// The media libraries, opened when media is first started instead of being
// linked: a run that plays nothing neither loads them nor relocates them
// (about a dozen libraries with what they need in turn). Each function the
// media graphs call is defined here under its own name and goes through a
// pointer that LoadMediaLibraries fills; every call comes after
// InitializeMedia, which loads them first. The program does not export
// these names, so the libraries' own calls still bind inside themselves.

#include "DSAudioSink.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// The one list from which the indexes, the names and the table size are made, so the three cannot
// drift apart. A new function needs an entry here and a forwarding definition below; an entry the
// libraries lack makes the whole load fail. The va_list forms at the end serve the two variadic
// functions.
#define QV_MEDIA_FUNCTIONS(X) \
    X(g_object_set) \
    X(g_signal_connect_data) \
    X(g_type_check_instance_is_a) \
    X(g_value_get_object) \
    X(g_value_reset) \
    X(g_value_unset) \
    X(gst_app_sink_get_type) \
    X(gst_app_sink_pull_preroll) \
    X(gst_app_sink_pull_sample) \
    X(gst_app_sink_set_callbacks) \
    X(gst_app_src_end_of_stream) \
    X(gst_app_src_push_buffer) \
    X(gst_app_src_set_callbacks) \
    X(gst_audio_buffer_clip) \
    X(gst_audio_info_set_format) \
    X(gst_audio_info_to_caps) \
    X(gst_bin_add) \
    X(gst_bin_iterate_sinks) \
    X(gst_buffer_append) \
    X(gst_buffer_fill) \
    X(gst_buffer_map) \
    X(gst_buffer_new_allocate) \
    X(gst_buffer_unmap) \
    X(gst_bus_set_sync_handler) \
    X(gst_caps_get_structure) \
    X(gst_caps_new_simple) \
    X(gst_element_factory_make) \
    X(gst_element_get_bus) \
    X(gst_element_get_state) \
    X(gst_element_get_static_pad) \
    X(gst_element_link) \
    X(gst_element_query) \
    X(gst_element_query_duration) \
    X(gst_element_query_position) \
    X(gst_element_seek) \
    X(gst_element_set_state) \
    X(gst_element_sync_state_with_parent) \
    X(gst_filename_to_uri) \
    X(gst_init_check) \
    X(gst_iterator_free) \
    X(gst_iterator_next) \
    X(gst_message_parse_error) \
    X(gst_mini_object_is_writable) \
    X(gst_mini_object_ref) \
    X(gst_mini_object_unref) \
    X(gst_object_unref) \
    X(gst_pad_add_probe) \
    X(gst_pad_chain) \
    X(gst_pad_get_current_caps) \
    X(gst_pad_link) \
    X(gst_pad_query_caps) \
    X(gst_pipeline_new) \
    X(gst_query_new_position) \
    X(gst_query_parse_position) \
    X(gst_sample_get_buffer) \
    X(gst_sample_get_caps) \
    X(gst_sample_get_segment) \
    X(gst_structure_get_int) \
    X(gst_structure_get_name) \
    X(gst_util_set_object_arg) \
    X(gst_util_uint64_scale) \
    X(gst_video_info_from_caps) \
    X(gst_caps_new_empty_simple) \
    X(gst_caps_set_simple_valist) \
    X(g_object_set_valist)

// Each name becomes a constant by its place in the list: k_g_object_set is 0,
// k_g_signal_connect_data is 1, and kFunctionCount after the last is the size of the tables.
enum FunctionIndex {
#define QV_MEDIA_INDEX(name) k_##name,
    QV_MEDIA_FUNCTIONS(QV_MEDIA_INDEX)
#undef QV_MEDIA_INDEX
    kFunctionCount
};

// The text of each name, in the order of the indexes; dlsym is asked for exactly these spellings.
const char* const kFunctionNames[] = {
#define QV_MEDIA_NAME(name) #name,
    QV_MEDIA_FUNCTIONS(QV_MEDIA_NAME)
#undef QV_MEDIA_NAME
};

// The libraries in the order their names are looked for.
const char* const kLibraries[] = { "libgstreamer-1.0.so.0", "libgstapp-1.0.so.0",
    "libgstaudio-1.0.so.0", "libgstvideo-1.0.so.0", "libgobject-2.0.so.0" };

// Null until LoadMediaLibraries has succeeded, then complete. Nothing guards it, so the loading
// has to be over before another thread makes a media call.
void* s_functions[kFunctionCount] {};

// Gives the loaded function as the pointer type asked for. The callers below pass decltype of the
// function's own declaration, so the arguments are checked against the headers; decltype does not
// evaluate its operand and thus leaves no reference for the linker to resolve.
template <typename Pointer>
Pointer Function(FunctionIndex index)
{
    void* function = s_functions[index];
    if (function == nullptr) {
        // Only a call before InitializeMedia reaches here.
        std::fprintf(stderr, "media library function %s called before the libraries were loaded\n",
            kFunctionNames[index]);
        // Stops with the name printed above rather than jumping through a null pointer, which
        // would not tell which call came too early.
        std::abort();
    }
    return reinterpret_cast<Pointer>(function);
}

} // namespace

namespace qvds {

// Opens the libraries, looks up all the functions and only then publishes them. On failure r_error
// names the cause and s_functions stays as it was. The handles are not closed after success, since
// the pointers are good only while the libraries stay loaded.
bool LoadMediaLibraries(std::string& r_error)
{
    void* handles[std::size(kLibraries)] {};
    for (size_t index = 0; index < std::size(kLibraries); index++) {
        // Global, as a linked library is: the plug-ins the framework opens
        // find its symbols. Lazy, as a linked library is too: the libraries'
        // own calls bind when first made, so the thousands of functions a
        // play never calls are not looked up when the libraries load.
        handles[index] = dlopen(kLibraries[index], RTLD_LAZY | RTLD_GLOBAL);
        if (handles[index] == nullptr) {
            // dlerror may answer null, and a string cannot be made from that; the library's name
            // stands in.
            const char* reason = dlerror();
            r_error = reason != nullptr ? reason : kLibraries[index];
            return false;
        }
    }
    // The results are gathered aside first, so a function missing halfway through does not leave a
    // partly filled table.
    void* found[kFunctionCount] {};
    for (size_t index = 0; index < kFunctionCount; index++) {
        // The first library that knows the name wins and ends the search for it. Asking through a
        // library's handle searches that library and what it depends on, not the program;
        // otherwise the definition of the same name here could be found, and it would call itself
        // without end.
        for (void* handle : handles)
            if (found[index] == nullptr) found[index] = dlsym(handle, kFunctionNames[index]);
        // A library too old to have a function is noticed here, by name, and not in the middle of
        // a play.
        if (found[index] == nullptr) {
            r_error = std::string("media library function missing: ") + kFunctionNames[index];
            return false;
        }
    }
    for (size_t index = 0; index < kFunctionCount; index++)
        s_functions[index] = found[index];
    return true;
}

} // namespace qvds

// The two variadic functions go through their va_list forms.

void g_object_set(gpointer object, const gchar* first_property_name, ...)
{
    // C++ has no way to hand "..." on to another variadic function, so the arguments travel as a
    // va_list. The caller's closing null goes along and marks the end of the properties.
    va_list arguments;
    va_start(arguments, first_property_name);
    Function<decltype(&g_object_set_valist)>(k_g_object_set_valist)(
        static_cast<GObject*>(object), first_property_name, arguments);
    va_end(arguments);
}

// Done in two steps, as the library is given a va_list only for setting fields: first caps with
// just the media type, then the fields. For the sink in DSGraph.cpp that is "video/x-raw", then
// format set to "BGRA". The caller owns the result.
GstCaps* gst_caps_new_simple(const char* media_type, const char* fieldname, ...)
{
    GstCaps* caps
        = Function<decltype(&gst_caps_new_empty_simple)>(k_gst_caps_new_empty_simple)(media_type);
    va_list arguments;
    va_start(arguments, fieldname);
    // The fields can be set in place because the caps were just made and nobody else holds a
    // reference to them.
    Function<decltype(&gst_caps_set_simple_valist)>(k_gst_caps_set_simple_valist)(
        caps, fieldname, arguments);
    va_end(arguments);
    return caps;
}

// The code calls g_signal_connect, a macro that expands to this function, so this is the name that
// needs a definition. As in the ones below, the parameters must match the header exactly: a
// different list would declare an overload and leave the real function undefined.
gulong g_signal_connect_data(gpointer instance, const gchar *detailed_signal, GCallback c_handler, gpointer data, GClosureNotify destroy_data, GConnectFlags connect_flags)
{
    return Function<decltype(&g_signal_connect_data)>(k_g_signal_connect_data)(instance, detailed_signal, c_handler, data, destroy_data, connect_flags);
}

// Reached through type-test macros such as GST_IS_APP_SINK, not called by name.
gboolean g_type_check_instance_is_a(GTypeInstance *instance, GType iface_type)
{
    return Function<decltype(&g_type_check_instance_is_a)>(k_g_type_check_instance_is_a)(instance, iface_type);
}

gpointer g_value_get_object(const GValue *value)
{
    return Function<decltype(&g_value_get_object)>(k_g_value_get_object)(value);
}

GValue* g_value_reset(GValue *value)
{
    return Function<decltype(&g_value_reset)>(k_g_value_reset)(value);
}

void g_value_unset(GValue *value)
{
    // C++ allows a void call to be returned, so functions with and without a result share one
    // form.
    return Function<decltype(&g_value_unset)>(k_g_value_unset)(value);
}

// Gives the type that GST_IS_APP_SINK compares with when Build looks for the video sink.
GType gst_app_sink_get_type(void)
{
    return Function<decltype(&gst_app_sink_get_type)>(k_gst_app_sink_get_type)();
}

GstSample * gst_app_sink_pull_preroll(GstAppSink *appsink)
{
    return Function<decltype(&gst_app_sink_pull_preroll)>(k_gst_app_sink_pull_preroll)(appsink);
}

GstSample * gst_app_sink_pull_sample(GstAppSink *appsink)
{
    return Function<decltype(&gst_app_sink_pull_sample)>(k_gst_app_sink_pull_sample)(appsink);
}

// Only the registration passes through here; the library later calls the callbacks directly.
void gst_app_sink_set_callbacks(GstAppSink * appsink, GstAppSinkCallbacks *callbacks, gpointer user_data, GDestroyNotify notify)
{
    return Function<decltype(&gst_app_sink_set_callbacks)>(k_gst_app_sink_set_callbacks)(appsink, callbacks, user_data, notify);
}

GstFlowReturn gst_app_src_end_of_stream(GstAppSrc *appsrc)
{
    return Function<decltype(&gst_app_src_end_of_stream)>(k_gst_app_src_end_of_stream)(appsrc);
}

// The buffer's reference passes to the library, as it does without this layer: the forwarding
// functions neither take nor drop references of their own.
GstFlowReturn gst_app_src_push_buffer(GstAppSrc *appsrc, GstBuffer *buffer)
{
    return Function<decltype(&gst_app_src_push_buffer)>(k_gst_app_src_push_buffer)(appsrc, buffer);
}

void gst_app_src_set_callbacks(GstAppSrc * appsrc, GstAppSrcCallbacks *callbacks, gpointer user_data, GDestroyNotify notify)
{
    return Function<decltype(&gst_app_src_set_callbacks)>(k_gst_app_src_set_callbacks)(appsrc, callbacks, user_data, notify);
}

GstBuffer * gst_audio_buffer_clip(GstBuffer *buffer, const GstSegment *segment, gint rate, gint bpf)
{
    return Function<decltype(&gst_audio_buffer_clip)>(k_gst_audio_buffer_clip)(buffer, segment, rate, bpf);
}

void gst_audio_info_set_format(GstAudioInfo *info, GstAudioFormat format, gint rate, gint channels, const GstAudioChannelPosition *position)
{
    return Function<decltype(&gst_audio_info_set_format)>(k_gst_audio_info_set_format)(info, format, rate, channels, position);
}

GstCaps * gst_audio_info_to_caps(const GstAudioInfo *info)
{
    return Function<decltype(&gst_audio_info_to_caps)>(k_gst_audio_info_to_caps)(info);
}

gboolean gst_bin_add(GstBin *bin, GstElement *element)
{
    return Function<decltype(&gst_bin_add)>(k_gst_bin_add)(bin, element);
}

GstIterator* gst_bin_iterate_sinks(GstBin *bin)
{
    return Function<decltype(&gst_bin_iterate_sinks)>(k_gst_bin_iterate_sinks)(bin);
}

gsize gst_buffer_fill(GstBuffer *buffer, gsize offset, gconstpointer src, gsize size)
{
    return Function<decltype(&gst_buffer_fill)>(k_gst_buffer_fill)(buffer, offset, src, size);
}

gboolean gst_buffer_map(GstBuffer *buffer, GstMapInfo *info, GstMapFlags flags)
{
    return Function<decltype(&gst_buffer_map)>(k_gst_buffer_map)(buffer, info, flags);
}

GstBuffer * gst_buffer_new_allocate(GstAllocator * allocator, gsize size, GstAllocationParams * params)
{
    return Function<decltype(&gst_buffer_new_allocate)>(k_gst_buffer_new_allocate)(allocator, size, params);
}

void gst_buffer_unmap(GstBuffer *buffer, GstMapInfo *info)
{
    return Function<decltype(&gst_buffer_unmap)>(k_gst_buffer_unmap)(buffer, info);
}

// A null func takes the handler off again, as the destructor of Graph does, so null has to be
// passed on untouched.
void gst_bus_set_sync_handler(GstBus * bus, GstBusSyncHandler func, gpointer user_data, GDestroyNotify notify)
{
    return Function<decltype(&gst_bus_set_sync_handler)>(k_gst_bus_set_sync_handler)(bus, func, user_data, notify);
}

GstStructure * gst_caps_get_structure(const GstCaps *caps, guint index)
{
    return Function<decltype(&gst_caps_get_structure)>(k_gst_caps_get_structure)(caps, index);
}

GstElement* gst_element_factory_make(const gchar *factoryname, const gchar *name)
{
    return Function<decltype(&gst_element_factory_make)>(k_gst_element_factory_make)(factoryname, name);
}

GstBus * gst_element_get_bus(GstElement * element)
{
    return Function<decltype(&gst_element_get_bus)>(k_gst_element_get_bus)(element);
}

// May block up to the timeout. The forwarding holds no lock, so other threads can go on making
// media calls meanwhile, among them the streaming threads this wait depends on.
GstStateChangeReturn gst_element_get_state(GstElement * element, GstState * state, GstState * pending, GstClockTime timeout)
{
    return Function<decltype(&gst_element_get_state)>(k_gst_element_get_state)(element, state, pending, timeout);
}

GstPad* gst_element_get_static_pad(GstElement *element, const gchar *name)
{
    return Function<decltype(&gst_element_get_static_pad)>(k_gst_element_get_static_pad)(element, name);
}

gboolean gst_element_link(GstElement *src, GstElement *dest)
{
    return Function<decltype(&gst_element_link)>(k_gst_element_link)(src, dest);
}

// Position asks each sink through this one, with a query it keeps, while the two functions below
// make the library build a query for each call.
gboolean gst_element_query(GstElement *element, GstQuery *query)
{
    return Function<decltype(&gst_element_query)>(k_gst_element_query)(element, query);
}

gboolean gst_element_query_duration(GstElement *element, GstFormat format, gint64 *duration)
{
    return Function<decltype(&gst_element_query_duration)>(k_gst_element_query_duration)(element, format, duration);
}

gboolean gst_element_query_position(GstElement *element, GstFormat format, gint64 *cur)
{
    return Function<decltype(&gst_element_query_position)>(k_gst_element_query_position)(element, format, cur);
}

// Times are in nanoseconds here; Seek has already multiplied the graph's units by 100.
gboolean gst_element_seek(GstElement *element, gdouble rate, GstFormat format, GstSeekFlags flags, GstSeekType start_type, gint64 start, GstSeekType stop_type, gint64 stop)
{
    return Function<decltype(&gst_element_seek)>(k_gst_element_seek)(element, rate, format, flags, start_type, start, stop_type, stop);
}

GstStateChangeReturn gst_element_set_state(GstElement *element, GstState state)
{
    return Function<decltype(&gst_element_set_state)>(k_gst_element_set_state)(element, state);
}

gboolean gst_element_sync_state_with_parent(GstElement *element)
{
    return Function<decltype(&gst_element_sync_state_with_parent)>(k_gst_element_sync_state_with_parent)(element);
}

// Needs the loaded table like the rest, though it only handles text, which is why Build
// initializes media before it looks at the path.
gchar * gst_filename_to_uri(const gchar * filename, GError ** error)
{
    return Function<decltype(&gst_filename_to_uri)>(k_gst_filename_to_uri)(filename, error);
}

// GStreamer wants this before its other functions, and it too goes through the table, so loading
// the libraries comes even before initializing them.
gboolean gst_init_check(int *argc, char **argv[], GError ** error)
{
    return Function<decltype(&gst_init_check)>(k_gst_init_check)(argc, argv, error);
}

void gst_iterator_free(GstIterator *it)
{
    return Function<decltype(&gst_iterator_free)>(k_gst_iterator_free)(it);
}

GstIteratorResult gst_iterator_next(GstIterator *it, GValue * elem)
{
    return Function<decltype(&gst_iterator_next)>(k_gst_iterator_next)(it, elem);
}

// BusMessage passes null for debug as it has no use for that text; the error it gets back is its
// own to free.
void gst_message_parse_error(GstMessage *message, GError **gerror, gchar **debug)
{
    return Function<decltype(&gst_message_parse_error)>(k_gst_message_parse_error)(message, gerror, debug);
}

// gst_query_is_writable is a macro over this function. Position uses it to tell whether an element
// still holds on to the query.
gboolean gst_mini_object_is_writable(const GstMiniObject *mini_object)
{
    return Function<decltype(&gst_mini_object_is_writable)>(k_gst_mini_object_is_writable)(mini_object);
}

GstMiniObject * gst_mini_object_ref(GstMiniObject *mini_object)
{
    return Function<decltype(&gst_mini_object_ref)>(k_gst_mini_object_ref)(mini_object);
}

// The release functions for caps, samples, buffers and queries are inline in the headers and end
// in this call, so it is needed although it is seldom written by name.
void gst_mini_object_unref(GstMiniObject *mini_object)
{
    return Function<decltype(&gst_mini_object_unref)>(k_gst_mini_object_unref)(mini_object);
}

// For elements, pads and buses, which are full objects; caps, samples and queries are mini objects
// and are released through the function above.
void gst_object_unref(gpointer object)
{
    return Function<decltype(&gst_object_unref)>(k_gst_object_unref)(object);
}

GstCaps * gst_pad_get_current_caps(GstPad * pad)
{
    return Function<decltype(&gst_pad_get_current_caps)>(k_gst_pad_get_current_caps)(pad);
}

// Stands apart from its place in the list, which does not matter: the slot is chosen by the k_
// name and not by the order of the definitions.
gulong gst_pad_add_probe(GstPad *pad, GstPadProbeType mask, GstPadProbeCallback callback, gpointer user_data, GDestroyNotify destroy_data)
{
    return Function<decltype(&gst_pad_add_probe)>(k_gst_pad_add_probe)(pad, mask, callback, user_data, destroy_data);
}

GstFlowReturn gst_pad_chain(GstPad *pad, GstBuffer *buffer)
{
    return Function<decltype(&gst_pad_chain)>(k_gst_pad_chain)(pad, buffer);
}

// Both buffers are given away and the result takes their place, so a caller must go on with the
// returned pointer.
GstBuffer* gst_buffer_append(GstBuffer *buf1, GstBuffer *buf2)
{
    return Function<decltype(&gst_buffer_append)>(k_gst_buffer_append)(buf1, buf2);
}

GstPadLinkReturn gst_pad_link(GstPad *srcpad, GstPad *sinkpad)
{
    return Function<decltype(&gst_pad_link)>(k_gst_pad_link)(srcpad, sinkpad);
}

GstCaps * gst_pad_query_caps(GstPad *pad, GstCaps *filter)
{
    return Function<decltype(&gst_pad_query_caps)>(k_gst_pad_query_caps)(pad, filter);
}

GstElement* gst_pipeline_new(const gchar *name)
{
    return Function<decltype(&gst_pipeline_new)>(k_gst_pipeline_new)(name);
}

GstQuery* gst_query_new_position(GstFormat format)
{
    return Function<decltype(&gst_query_new_position)>(k_gst_query_new_position)(format);
}

// A null format is passed on as it is; Position does so because it made the query in
// GST_FORMAT_TIME itself.
void gst_query_parse_position(GstQuery *query, GstFormat *format, gint64 *cur)
{
    return Function<decltype(&gst_query_parse_position)>(k_gst_query_parse_position)(query, format, cur);
}

// The buffer still belongs to the sample. TakeSample therefore unmaps it before it releases the
// sample, and does not release the buffer.
GstBuffer * gst_sample_get_buffer(GstSample *sample)
{
    return Function<decltype(&gst_sample_get_buffer)>(k_gst_sample_get_buffer)(sample);
}

GstCaps * gst_sample_get_caps(GstSample *sample)
{
    return Function<decltype(&gst_sample_get_caps)>(k_gst_sample_get_caps)(sample);
}

GstSegment * gst_sample_get_segment(GstSample *sample)
{
    return Function<decltype(&gst_sample_get_segment)>(k_gst_sample_get_segment)(sample);
}

gboolean gst_structure_get_int(const GstStructure * structure, const gchar * fieldname, gint * value)
{
    return Function<decltype(&gst_structure_get_int)>(k_gst_structure_get_int)(structure, fieldname, value);
}

// The text belongs to the structure and goes with its caps, so PadAdded compares it before
// releasing them.
const gchar * gst_structure_get_name(const GstStructure * structure)
{
    return Function<decltype(&gst_structure_get_name)>(k_gst_structure_get_name)(structure);
}

void gst_util_set_object_arg(GObject *object, const gchar *name, const gchar *value)
{
    return Function<decltype(&gst_util_set_object_arg)>(k_gst_util_set_object_arg)(object, name, value);
}

guint64 gst_util_uint64_scale(guint64 val, guint64 num, guint64 denom)
{
    return Function<decltype(&gst_util_uint64_scale)>(k_gst_util_uint64_scale)(val, num, denom);
}

// Fills info only when the caps describe video it understands; TakeSample and Build test the
// answer before they read a width or a height.
gboolean gst_video_info_from_caps(GstVideoInfo *info, const GstCaps * caps)
{
    return Function<decltype(&gst_video_info_from_caps)>(k_gst_video_info_from_caps)(info, caps);
}
