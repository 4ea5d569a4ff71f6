/*
 * Plays one file or URL through a GStreamer pipeline and answers its owner's questions about time,
 * picture and events. Build starts the source paused, PadAdded links chains of elements to the
 * streams as they show up, and the graph is handed out once the pipeline has settled with a stream
 * linked. From then on GStreamer's threads do the work: TakeSample leaves the newest picture in
 * Impl and BusMessage queues events, both under one lock, for LatestFrame and NextEvent to pick
 * up. Changes of position, stop and rate end in Seek, which flushes the pipeline and waits for it
 * again.
 */
#include "DSGraph.h"

#include "DSAudioSink.h"

#include "Win32Internal.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

namespace qvds {

namespace {

// Milliseconds. Settle reads it at each wait, so it bounds pausing and seeking as well as the
// preroll of Build.
std::atomic<uint32_t> s_prerollLimit { 10000 };

// GStreamer times are in nanoseconds; the graph's in 100 ns.
constexpr int64_t kNanosecondsPerUnit = 100;

// Answers a URL unchanged and turns anything else into a file URI. The text is empty when no URI
// can be made, which Build reports as an error.
std::string UriOf(const std::string& uri_or_path)
{
    // A URL starts with a scheme of two characters or more before "://"; a
    // drive letter and its colon are a path, whatever separators follow.
    const size_t scheme_end = uri_or_path.find("://");
    if (scheme_end != std::string::npos && scheme_end > 1) {
        // The cast matters for bytes above 127: isalpha is undefined for a negative char.
        bool scheme = std::isalpha(static_cast<unsigned char>(uri_or_path[0])) != 0;
        for (size_t index = 1; scheme && index < scheme_end; index++) {
            const unsigned char c = static_cast<unsigned char>(uri_or_path[index]);
            scheme = std::isalnum(c) != 0 || c == '+' || c == '-' || c == '.';
        }
        if (scheme) return uri_or_path;
    }
    // A path on a drive ("C:/x", "C:\\x") is the file the drive maps it to.
    std::string path = uri_or_path;
    if (path.size() > 1 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        const std::u16string wide = win32::Utf8ToUtf16(path.c_str(), path.size());
        path = win32::PosixPath(reinterpret_cast<LPCWSTR>(wide.c_str()));
    }
    // The URI is allocated by the library, so it is copied into a string and then released with
    // g_free.
    gchar* uri = gst_filename_to_uri(path.c_str(), nullptr);
    if (uri == nullptr) return {};
    std::string text = uri;
    g_free(uri);
    return text;
}

// Answers null when no plug-in offers the factory. A new element has a floating reference, which
// the bin it is added to takes over.
GstElement* Make(const char* factory)
{
    return gst_element_factory_make(factory, nullptr);
}

} // namespace

// The state shared by the owner's thread and GStreamer's threads. Its address is the user data of
// the callbacks, so it has to outlive the running pipeline.
struct Graph::Impl {
    GstElement* pipeline = nullptr;
    // Null until a video chain is linked. It also marks that the one picture is taken, and
    // SetMirrored needs it.
    GstElement* flip = nullptr;
    // One element for each linked audio stream; the pipeline holds the references, so these are
    // not released here.
    std::vector<GstElement*> volumes;
    // The sinks the streams end in (the pipeline holds them), asked for the
    // position directly: a pipeline's query walks every element of the bin.
    std::vector<GstElement*> sinks;
    AudioSink audio;
    std::atomic<uint32_t> types { 0 };
    // The duration is asked for at every tick and every drawing of a bar, and
    // a pipeline's query walks to the source: a known duration is kept until
    // the bus says it changed (counted, as the streaming threads say it).
    std::atomic<uint32_t> durationChanges { 0 };
    // The value of durationChanges read before the query that gave the kept duration. The kept
    // value counts only while the two are equal.
    uint32_t durationAnswered = 0;
    // In 100 ns units; -1 while no query has succeeded.
    int64_t duration = -1;
    // One position query asked again at each tick, rather than one made and
    // freed each time (the owner's thread asks; the lock keeps others out).
    std::mutex positionLock;
    GstQuery* positionQuery = nullptr;

    mutable std::mutex lock; // the frame, the events, the notify function, the error
    Frame frame;
    bool hasFrame = false;
    std::deque<int32_t> events;
    std::function<void()> notify;
    // The first error text from the bus. Build hands it to its caller and clears it.
    std::string error;

    // The notify function is copied under the lock but called after its release: it may call
    // NextEvent or LatestFrame, which take the same lock, and a std::mutex cannot be locked twice
    // by one thread.
    void Queue(int32_t code)
    {
        std::function<void()> wake;
        {
            std::lock_guard<std::mutex> guard(lock);
            events.push_back(code);
            wake = notify;
        }
        if (wake) wake();
    }

    // Adds the elements to the pipeline, links them in order and ties the first to the pad. If one
    // of them could not be made, the others are released and nothing is added; after gst_bin_add
    // the pipeline owns them, so the later returns release nothing.
    bool LinkChain(GstPad* pad, std::vector<GstElement*>& chain)
    {
        for (GstElement* element : chain) {
            if (element == nullptr) {
                for (GstElement* made : chain)
                    if (made != nullptr) gst_object_unref(made);
                return false;
            }
        }
        for (GstElement* element : chain) gst_bin_add(GST_BIN(pipeline), element);
        for (size_t i = 0; i + 1 < chain.size(); ++i)
            if (!gst_element_link(chain[i], chain[i + 1])) return false;
        // New elements start in the null state while the pipeline is already on its way to paused.
        // They are brought up before the pad is linked, since data may arrive as soon as it is and
        // an inactive pad refuses it.
        for (GstElement* element : chain) gst_element_sync_state_with_parent(element);
        GstPad* input = gst_element_get_static_pad(chain.front(), "sink");
        const bool linked = gst_pad_link(pad, input) == GST_PAD_LINK_OK;
        gst_object_unref(input);
        return linked;
    }

    // The volume element and the sink are remembered only after LinkChain succeeds, because a
    // failed chain may already have been released. SetVolume and Position go through these lists.
    void AddAudio(GstPad* pad)
    {
        std::vector<GstElement*> chain { Make("audioconvert"), Make("audioresample") };
        GstElement* volume = Make("volume");
        chain.push_back(volume);
        chain.push_back(audio.Make());
        if (!LinkChain(pad, chain)) return;
        volumes.push_back(volume);
        sinks.push_back(chain.back());
        types |= kMediaAudio;
    }

    // Copies the picture of a sample into frame, on a streaming thread. A sample that is missing
    // or cannot be read is passed over with GST_FLOW_OK, so that one bad picture does not end the
    // stream.
    static GstFlowReturn TakeSample(GstAppSink* sink, gpointer data, bool preroll)
    {
        auto* self = static_cast<Impl*>(data);
        GstSample* sample
            = preroll ? gst_app_sink_pull_preroll(sink) : gst_app_sink_pull_sample(sink);
        if (sample == nullptr) return GST_FLOW_OK;
        GstVideoInfo info;
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        // The order of the tests matters: the buffer is mapped last, so the unmap inside the block
        // always pairs with a successful map.
        if (gst_video_info_from_caps(&info, gst_sample_get_caps(sample)) && buffer != nullptr
            && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const int32_t width = GST_VIDEO_INFO_WIDTH(&info);
            const int32_t height = GST_VIDEO_INFO_HEIGHT(&info);
            const size_t stride = GST_VIDEO_INFO_PLANE_STRIDE(&info, 0);
            const size_t row = static_cast<size_t>(width) * 4;
            // Rows in the buffer may be padded. With a width of 638 a row takes 2552 bytes; at a
            // stride of 2560 the copy skips 8 bytes after each row, and the stored frame has none.
            // A buffer too small for all its rows is not read.
            if (stride >= row && map.size >= stride * static_cast<size_t>(height)) {
                // Held for the whole copy, so LatestFrame cannot see a new size with old pixels or
                // half a picture.
                std::lock_guard<std::mutex> guard(self->lock);
                self->frame.width = width;
                self->frame.height = height;
                self->frame.pixels.resize(row * static_cast<size_t>(height));
                for (int32_t y = 0; y < height; ++y)
                    std::memcpy(self->frame.pixels.data() + row * y, map.data + stride * y, row);
                self->hasFrame = true;
            }
            gst_buffer_unmap(buffer, &map);
        }
        gst_sample_unref(sample);
        return GST_FLOW_OK;
    }

    void AddVideo(GstPad* pad)
    {
        if (flip != nullptr) return; // one picture: a second video stream is not shown
        GstElement* sink = Make("appsink");
        std::vector<GstElement*> chain { Make("videoconvert"), Make("videoflip"), sink };
        // Without an appsink the null stays in the chain, and LinkChain releases the other
        // elements.
        if (sink != nullptr) {
            // These caps make videoconvert deliver four bytes a pixel, which the row size in
            // TakeSample counts on.
            GstCaps* caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRA",
                nullptr);
            // Pictures are held to the clock by sync. With one buffer and drop, an old picture
            // gives way to a new one instead of blocking the stream.
            g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 1, "drop", TRUE,
                nullptr);
            gst_caps_unref(caps);
            GstAppSinkCallbacks callbacks {};
            callbacks.new_preroll
                = [](GstAppSink* s, gpointer d) { return TakeSample(s, d, true); };
            callbacks.new_sample
                = [](GstAppSink* s, gpointer d) { return TakeSample(s, d, false); };
            gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        }
        if (!LinkChain(pad, chain)) return;
        flip = chain[1];
        sinks.push_back(sink);
        types |= kMediaVideo;
    }

    // Called on a GStreamer thread for each new pad of the source, during Build's preroll. The
    // prefix of the media type picks the chain; a stream of another kind stays unlinked.
    static void PadAdded(GstElement*, GstPad* pad, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        // A pad has no current caps before a format is settled; what it could offer is asked for
        // instead. Both calls give a reference, released once name, which points into the caps, is
        // no longer needed.
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (caps == nullptr) caps = gst_pad_query_caps(pad, nullptr);
        if (caps == nullptr) return;
        const char* name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
        if (g_str_has_prefix(name, "audio/"))
            self->AddAudio(pad);
        else if (g_str_has_prefix(name, "video/"))
            self->AddVideo(pad);
        gst_caps_unref(caps);
    }

    // Runs on the thread that posts the message, so it must stay short and guard what it shares
    // with the owner.
    static GstBusSyncReply BusMessage(GstBus*, GstMessage* message, gpointer data)
    {
        auto* self = static_cast<Impl*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_EOS:
            // Before the event is queued, so the recording is dealt with by the time the owner
            // hears of the end.
            self->audio.WriteRecording();
            self->Queue(kEventComplete);
            break;
        case GST_MESSAGE_DURATION_CHANGED:
            self->durationChanges.fetch_add(1);
            break;
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gst_message_parse_error(message, &error, nullptr);
            {
                std::lock_guard<std::mutex> guard(self->lock);
                // The first error is kept, as later ones tend to follow from it.
                if (self->error.empty() && error != nullptr) self->error = error->message;
            }
            if (error != nullptr) g_error_free(error);
            // Queue takes the lock itself, so the guard above has to be gone by now.
            self->Queue(kEventErrorAbort);
            break;
        }
        default:
            break;
        }
        return GST_BUS_DROP;
    }

    // Waits, bounded, for a state change to finish.
    bool Settle() const
    {
        // The limit is widened before it is multiplied: 10000 ms is 10,000,000,000 ns, too much
        // for 32 bits. Only a finished change answers true; one still under way at the limit
        // answers false, as does a failed one.
        return gst_element_get_state(pipeline, nullptr, nullptr,
                   static_cast<GstClockTime>(s_prerollLimit.load()) * GST_MSECOND)
            == GST_STATE_CHANGE_SUCCESS;
    }
};

void SetPrerollLimit(uint32_t milliseconds)
{
    s_prerollLimit = milliseconds;
}

Graph* Graph::Build(const std::string& uri_or_path, std::string& r_error)
{
    // Comes before anything else, as even UriOf calls into GStreamer.
    if (!InitializeMedia(r_error)) return nullptr;
    const std::string uri = UriOf(uri_or_path);
    if (uri.empty()) {
        r_error = "not a file or URL: " + uri_or_path;
        return nullptr;
    }
    auto* graph = new Graph;
    Impl* impl = graph->m_impl = new Impl;
    impl->pipeline = gst_pipeline_new(nullptr);
    GstElement* source = Make("uridecodebin");
    // The source is not in the pipeline yet and is released by hand. Deleting the graph frees the
    // rest; the destructor copes with a null pipeline.
    if (impl->pipeline == nullptr || source == nullptr) {
        if (source != nullptr) gst_object_unref(source);
        r_error = "the decoding source cannot be made";
        delete graph;
        return nullptr;
    }
    g_object_set(source, "uri", uri.c_str(), nullptr);
    gst_bin_add(GST_BIN(impl->pipeline), source);
    // The signal and the bus handler are connected before the state change, since pads and errors
    // turn up while the pipeline prerolls.
    g_signal_connect(source, "pad-added", G_CALLBACK(&Impl::PadAdded), impl);
    GstBus* bus = gst_element_get_bus(impl->pipeline);
    gst_bus_set_sync_handler(bus, &Impl::BusMessage, impl, nullptr);
    gst_object_unref(bus);

    const GstStateChangeReturn change = gst_element_set_state(impl->pipeline, GST_STATE_PAUSED);
    const bool prerolled = change != GST_STATE_CHANGE_FAILURE && impl->Settle();
    {
        std::lock_guard<std::mutex> guard(impl->lock);
        // The most telling reason wins: an error from the bus, then the time limit, then a source
        // that settled without a stream that could be linked.
        if (!prerolled || impl->types == 0) {
            if (!impl->error.empty())
                r_error = impl->error;
            else if (!prerolled)
                r_error = "the media did not preroll within " + std::to_string(s_prerollLimit)
                    + " ms";
            else
                r_error = "no audio or video stream";
        }
        // What was queued while building is dropped, so the owner's first event belongs to
        // playing.
        impl->events.clear();
        impl->error.clear();
    }
    // Tested again outside the guard: the destructor frees the Impl that holds the lock, and a
    // streaming thread it waits for may want that lock.
    if (!prerolled || impl->types == 0) {
        delete graph;
        return nullptr;
    }
    graph->m_mediaTypes = impl->types;
    if (impl->flip != nullptr) {
        GstElement* sink = nullptr;
        GstIterator* it = gst_bin_iterate_sinks(GST_BIN(impl->pipeline));
        GValue item = G_VALUE_INIT;
        while (gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
            auto* element = GST_ELEMENT(g_value_get_object(&item));
            // The reset drops the value's reference, but the pipeline still holds the element, so
            // the plain pointer stays good.
            if (GST_IS_APP_SINK(element)) sink = element;
            g_value_reset(&item);
        }
        g_value_unset(&item);
        gst_iterator_free(it);
        GstPad* pad = sink != nullptr ? gst_element_get_static_pad(sink, "sink") : nullptr;
        GstCaps* caps = pad != nullptr ? gst_pad_get_current_caps(pad) : nullptr;
        GstVideoInfo info;
        if (caps != nullptr && gst_video_info_from_caps(&info, caps)) {
            graph->m_videoWidth = GST_VIDEO_INFO_WIDTH(&info);
            graph->m_videoHeight = GST_VIDEO_INFO_HEIGHT(&info);
            // In 100 ns units, rounded down: 25/1 gives 400000 and 30000/1001 gives 333666. A rate
            // of 0 means no fixed rate and leaves the duration at 0.
            if (GST_VIDEO_INFO_FPS_N(&info) > 0)
                graph->m_frameDuration = 10000000LL * GST_VIDEO_INFO_FPS_D(&info)
                    / GST_VIDEO_INFO_FPS_N(&info);
        }
        if (caps != nullptr) gst_caps_unref(caps);
        if (pad != nullptr) gst_object_unref(pad);
    }
    graph->m_state = GraphState::Paused;
    return graph;
}

Graph::~Graph()
{
    if (m_impl == nullptr) return;
    if (m_impl->pipeline != nullptr) {
        // First, because it stops the streaming threads: after it no callback touches the Impl
        // deleted below. The bus handler is taken off before the pipeline is released.
        gst_element_set_state(m_impl->pipeline, GST_STATE_NULL);
        m_impl->audio.WriteRecording();
        GstBus* bus = gst_element_get_bus(m_impl->pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(m_impl->pipeline);
    }
    if (m_impl->positionQuery != nullptr) gst_query_unref(m_impl->positionQuery);
    delete m_impl;
}

// A change that goes on in the background counts as success, so m_state tells what was asked for,
// not that playing has begun.
bool Graph::Run()
{
    if (gst_element_set_state(m_impl->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return false;
    m_state = GraphState::Running;
    return true;
}

// Waits for the pipeline to settle, but a wait that runs out is no failure.
bool Graph::Pause()
{
    if (gst_element_set_state(m_impl->pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return false;
    m_impl->Settle();
    m_state = GraphState::Paused;
    return true;
}

// The pipeline stays prerolled at the start rather than being shut down. If the seek fails, the
// state remains Paused, as Pause set it.
bool Graph::Stop()
{
    if (!Pause() || !SetPositions(0)) return false;
    m_state = GraphState::Stopped;
    return true;
}

// The kept duration has no lock, so calls must come from one thread; only the count of changes is
// shared with the bus.
bool Graph::Duration(int64_t& r_time) const
{
    const uint32_t changes = m_impl->durationChanges.load();
    if (m_impl->duration >= 0 && m_impl->durationAnswered == changes) {
        r_time = m_impl->duration;
        return true;
    }
    gint64 nanoseconds = 0;
    if (!gst_element_query_duration(m_impl->pipeline, GST_FORMAT_TIME, &nanoseconds)
        || nanoseconds < 0)
        return false;
    // 2.5 seconds come as 2,500,000,000 ns and are answered as 25,000,000.
    r_time = nanoseconds / kNanosecondsPerUnit;
    // A change the bus told of while the query ran makes the next one ask
    // again.
    m_impl->duration = r_time;
    m_impl->durationAnswered = changes;
    return true;
}

bool Graph::Position(int64_t& r_time) const
{
    // The furthest sink's position, as the pipeline would answer it; the
    // pipeline itself when no sink answers.
    gint64 nanoseconds = -1;
    {
        std::lock_guard<std::mutex> guard(m_impl->positionLock);
        GstQuery*& query = m_impl->positionQuery;
        if (query == nullptr && !m_impl->sinks.empty()) query = gst_query_new_position(GST_FORMAT_TIME);
        for (GstElement* sink : m_impl->sinks) {
            // An element that keeps the query leaves it shared: a fresh one
            // is made for the next.
            if (!gst_query_is_writable(query)) {
                gst_query_unref(query);
                query = gst_query_new_position(GST_FORMAT_TIME);
            }
            // The answer is read only from a sink that gave one, which
            // sets it: the query need not be cleared between asks.
            gint64 at = -1;
            if (gst_element_query(sink, query)) gst_query_parse_position(query, nullptr, &at);
            // With sinks at 1.98 s and 2.00 s the answer is 2.00 s; a sink without an answer
            // leaves -1, which never wins.
            if (at > nanoseconds) nanoseconds = at;
        }
    }
    if (nanoseconds < 0
        && (!gst_element_query_position(m_impl->pipeline, GST_FORMAT_TIME, &nanoseconds) || nanoseconds < 0))
        return false;
    r_time = nanoseconds / kNanosecondsPerUnit;
    return true;
}

// Plays on from current at m_rate, which the caller sets beforehand. A negative stop means the end
// of the media. The flush throws away queued data, so the pipeline prerolls again and Settle waits
// for it. m_stop is left to the caller.
bool Graph::Seek(int64_t current, int64_t stop)
{
    const auto flags = static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    bool sought;
    if (m_rate >= 0) {
        sought = gst_element_seek(m_impl->pipeline, m_rate, GST_FORMAT_TIME, flags,
            GST_SEEK_TYPE_SET, current * kNanosecondsPerUnit,
            stop >= 0 ? GST_SEEK_TYPE_SET : GST_SEEK_TYPE_END,
            stop >= 0 ? stop * kNanosecondsPerUnit : 0);
    } else {
        // Backwards the segment runs from the start up to where it is now.
        sought = gst_element_seek(m_impl->pipeline, m_rate, GST_FORMAT_TIME, flags,
            GST_SEEK_TYPE_SET, 0, GST_SEEK_TYPE_SET, current * kNanosecondsPerUnit);
    }
    if (sought) m_impl->Settle();
    return sought;
}

bool Graph::SetPositions(int64_t current, bool set_stop, int64_t stop)
{
    if (current < 0 && !Position(current)) current = 0;
    int64_t duration = 0;
    // The stop is kept, or normalized: with a duration of 100,000,000 a stop of 120,000,000
    // becomes -1. While the duration is unknown the stop is taken as given.
    if (!set_stop)
        stop = m_stop;
    else if (stop < 0 || (Duration(duration) && stop >= duration))
        stop = -1;
    if (!Seek(current, stop)) return false;
    // Stored only after the seek succeeded, so StopPosition keeps telling what is in force.
    m_stop = stop;
    return true;
}

bool Graph::SetRate(double rate)
{
    if (rate == 0 || !std::isfinite(rate)) return false;
    // The same rate keeps the segment as it is: no flushing seek.
    if (rate == m_rate) return true;
    const double previous = m_rate;
    // Seek reads m_rate, so it is set first and put back if the seek fails.
    m_rate = rate;
    int64_t position = 0;
    if (!Position(position)) position = 0;
    if (!Seek(position, m_stop)) {
        m_rate = previous;
        return false;
    }
    return true;
}

bool Graph::SetVolume(int32_t volume)
{
    if (volume < -10000 || volume > 0 || m_impl->volumes.empty()) return false;
    // The value is hundredths of a decibel of amplitude, hence 100 times 20: -2000 gives 0.1 and 0
    // gives 1.0. The lowest value would still give 0.00001, so it is made true silence.
    const double linear = volume <= -10000 ? 0.0 : std::pow(10.0, volume / 2000.0);
    for (GstElement* element : m_impl->volumes)
        g_object_set(element, "volume", linear, nullptr);
    m_volume = volume;
    // A paused graph has already passed its next buffer through: it is made
    // again at the new volume.
    if (m_state != GraphState::Running) SetPositions(-1);
    return true;
}

bool Graph::SetMirrored(bool mirrored)
{
    if (m_impl->flip == nullptr) return false;
    // The method is set by its textual name, which spares the code the plug-in's own enumeration.
    gst_util_set_object_arg(
        G_OBJECT(m_impl->flip), "method", mirrored ? "horizontal-flip" : "none");
    m_mirrored = mirrored;
    return true;
}

bool Graph::LatestFrame(Frame& r_frame) const
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    if (!m_impl->hasFrame) return false;
    r_frame = m_impl->frame;
    return true;
}

// An empty function turns notification off. Queue may have copied the former one just before, so
// that one can still be called after this returns.
void Graph::SetNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    m_impl->notify = std::move(notify);
}

// Takes the oldest event, one a call. Several may wait behind one notification, so the owner
// should read until the answer is false.
bool Graph::NextEvent(int32_t& r_code)
{
    std::lock_guard<std::mutex> guard(m_impl->lock);
    if (m_impl->events.empty()) return false;
    r_code = m_impl->events.front();
    m_impl->events.pop_front();
    return true;
}

} // namespace qvds
