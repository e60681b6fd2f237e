/*
 * Runs a GStreamer pipeline whose end is fixed to frames of one size and format, and hands them on
 * bottom row first. Opening builds the pipeline from the source text, hooks up the callback and
 * starts it; frames then arrive on a streaming thread, while control calls come from outside. The
 * mutex covers the running flag and the last frame, which both sides use. State changes are made
 * without holding it, because the streaming thread needs it to finish a frame. Colour controls are
 * looked up afresh in the pipeline, except for the ranges, which are saved at opening.
 */
#include "platform/camera/GstDevice.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/colorbalance.h>

#include <cstring>
#include <strings.h>

namespace platform::camera {

namespace {

// Waits for a state change at most this long, so that a device that never answers is a failure.
constexpr GstClockTime kStateWait = 5 * GST_SECOND;

GstFlowReturn OnNewSample(GstAppSink* appsink, gpointer self) {
  GstSample* sample = gst_app_sink_pull_sample(appsink);
  // There is no sample at the end of the stream or once the sink has stopped, and that is not an
  // error.
  if (!sample) return GST_FLOW_OK;
  GstBuffer* buffer = gst_sample_get_buffer(sample);
  GstMapInfo map;
  // The buffer belongs to the sample, so the sample is released last. A frame that cannot be
  // mapped is skipped and the stream goes on.
  if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
    static_cast<GstDevice*>(self)->Deliver(map.data, static_cast<int>(FrameStride(kFrameWidth)), map.size);
    gst_buffer_unmap(buffer, &map);
  }
  gst_sample_unref(sample);
  return GST_FLOW_OK;
}

// The property numbers are 0, 1 and 3, so they cannot index arrays of three directly.
int Slot(Property p) {
  switch (p) {
    case Property::Brightness: return 0;
    case Property::Contrast: return 1;
    case Property::Saturation: return 2;
  }
  return -1;
}

// The device's channel for a property, matched by its label (v4l2 names them after its controls).
GstColorBalanceChannel* FindChannel(GstElement* pipeline, Property p, GstColorBalance** balanceOut) {
  if (!pipeline) return nullptr;
  // This takes a reference on the element. It passes to the caller when a channel is found and is
  // dropped here otherwise; the channel stays valid while the element lives.
  GstElement* element = gst_bin_get_by_interface(GST_BIN(pipeline), GST_TYPE_COLOR_BALANCE);
  if (!element) return nullptr;
  GstColorBalance* balance = GST_COLOR_BALANCE(element);
  static const char* const kWords[3] = {"bright", "contrast", "saturat"};
  const char* word = kWords[Slot(p)];
  GstColorBalanceChannel* found = nullptr;
  for (const GList* c = gst_color_balance_list_channels(balance); c && !found; c = c->next) {
    auto* channel = static_cast<GstColorBalanceChannel*>(c->data);
    if (!channel || !channel->label) continue;
    std::string label = channel->label;
    for (char& ch : label) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
    // The first label containing the word wins, whatever its case: "Saturation" is lowered and
    // contains "saturat".
    if (label.find(word) != std::string::npos) found = channel;
  }
  if (!found) {
    gst_object_unref(element);
    return nullptr;
  }
  *balanceOut = balance;  // the caller unrefs
  return found;
}

}  // namespace

bool StartGstreamer(std::string* problem) {
  static bool started = false, tried = false;
  static std::string reason;
  static std::mutex once;
  std::lock_guard<std::mutex> lock(once);
  // Initialisation is tried once per process. Later calls return the stored result, and after a
  // failure the same reason.
  if (!tried) {
    tried = true;
    GError* error = nullptr;
    started = gst_init_check(nullptr, nullptr, &error);
    if (!started) reason = error && error->message ? error->message : "GStreamer did not start";
    if (error) g_error_free(error);
  }
  if (!started && problem) *problem = reason;
  return started;
}

GstDevice::GstDevice(std::string source) : source_(std::move(source)) {}

// The sample callback holds a bare pointer to this object, so the stream has to end before the
// members go.
GstDevice::~GstDevice() { Stop(); }

OpenStatus GstDevice::Open(FrameSink* sink) {
  Stop();
  problem_.clear();
  if (!StartGstreamer(&problem_)) return OpenStatus::NotBuilt;
  // Set before the pipeline starts, because the streaming thread reads it without the lock.
  sink_ = sink;
  // The converters accept whatever the source gives and the caps fix the result. The sink holds
  // one buffer and drops the old one for a newer, so a slow receiver loses frames instead of
  // falling behind.
  const std::string description = source_ +
                                  " ! videoconvert ! videoscale ! video/x-raw,format=BGR,width=" +
                                  std::to_string(kFrameWidth) + ",height=" + std::to_string(kFrameHeight) + ",pixel-aspect-ratio=1/1" +
                                  " ! appsink name=grab max-buffers=1 drop=true sync=true";
  GError* error = nullptr;
  pipeline_ = gst_parse_launch(description.c_str(), &error);
  // The parser can report an error and still return a partly built pipeline, which then has to be
  // released too.
  if (error) {
    problem_ = error->message ? error->message : "the pipeline could not be built";
    g_error_free(error);
    if (pipeline_) gst_object_unref(pipeline_);
    pipeline_ = nullptr;
    return OpenStatus::NotBuilt;
  }
  if (!pipeline_) return OpenStatus::NotBuilt;
  GstElement* grab = gst_bin_get_by_name(GST_BIN(pipeline_), "grab");
  if (!grab) {
    problem_ = "the pipeline has no sink";
    return OpenStatus::NotBuilt;
  }
  GstAppSinkCallbacks callbacks{};
  callbacks.new_sample = OnNewSample;
  // Hooked up before the start so that the first frame finds the callback. The sink copies the
  // structure, so a local one is enough.
  gst_app_sink_set_callbacks(GST_APP_SINK(grab), &callbacks, this, nullptr);
  gst_object_unref(grab);
  if (!Run()) return OpenStatus::NotRunning;
  // The device's own values at opening stand for its defaults (v4l2 tells no default here).
  for (Property p : {Property::Brightness, Property::Contrast, Property::Saturation}) {
    // This comes after Run because a source such as v4l2src knows its controls once its device is
    // open.
    GstColorBalance* balance = nullptr;
    GstColorBalanceChannel* channel = FindChannel(pipeline_, p, &balance);
    if (!channel) continue;
    const int slot = Slot(p);
    ranges_[slot] = {channel->min_value, channel->max_value, 1, gst_color_balance_get_value(balance, channel)};
    hasRange_[slot] = true;
    gst_object_unref(balance);
  }
  return OpenStatus::Open;
}

bool GstDevice::SetState(int state) {
  if (!pipeline_) return false;
  const GstStateChangeReturn change = gst_element_set_state(pipeline_, static_cast<GstState>(state));
  bool ok = change != GST_STATE_CHANGE_FAILURE;
  if (ok && change == GST_STATE_CHANGE_ASYNC)
    ok = gst_element_get_state(pipeline_, nullptr, nullptr, kStateWait) != GST_STATE_CHANGE_FAILURE;
  // A source that fails while starting says so on the bus.
  GstBus* bus = gst_element_get_bus(pipeline_);
  // An error on the bus turns even a state change that reported success into a failure, and its
  // text is kept for the user. The call does not wait for a message.
  if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    problem_ = error && error->message ? error->message : "the stream failed";
    if (error) g_error_free(error);
    gst_message_unref(message);
    ok = false;
  }
  gst_object_unref(bus);
  return ok;
}

bool GstDevice::Run() {
  const bool ok = SetState(GST_STATE_PLAYING);
  std::lock_guard<std::mutex> lock(mutex_);
  // Set after the state change, so frames that arrive before it has succeeded are dropped by
  // Deliver.
  running_ = ok;
  return ok;
}

bool GstDevice::Pause() {
  {
    // Cleared before the state change, the reverse of Run, so that the preroll frame is already
    // refused.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  return SetState(GST_STATE_PAUSED);
}

void GstDevice::Stop() {
  {
    // The lock must be released before the pipeline is stopped: a streaming thread waiting for it
    // in Deliver could not end, and the stop would wait for that thread. Without a pipeline
    // nothing more happens, so repeated calls do no harm.
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
  }
  if (!pipeline_) return;
  // Setting NULL joins the streaming threads: no frame arrives after this.
  gst_element_set_state(pipeline_, GST_STATE_NULL);
  gst_object_unref(pipeline_);
  pipeline_ = nullptr;
}

void GstDevice::Deliver(const std::uint8_t* topDown, int stride, std::size_t size) {
  const std::size_t rowBytes = FrameStride(kFrameWidth);
  // The last row may come without padding, so just its pixels are required: with a stride of 1920
  // that is 1920 * 479 + 1920 = 921600 bytes. A shorter buffer is dropped.
  if (size < static_cast<std::size_t>(stride) * (kFrameHeight - 1) + rowBytes) return;
  {
    // The lock ends before the sink is called, so a sink may ask for CurrentFrame without blocking
    // itself.
    std::lock_guard<std::mutex> lock(mutex_);
    // A preroll frame while pausing is not a frame of the running stream.
    if (!running_) return;
    scratch_.resize(FrameBytes(kFrameWidth, kFrameHeight));
    // Source row 0 goes to row 479 and row 479 to row 0, which gives the bottom-up order sinks
    // expect.
    for (int y = 0; y < kFrameHeight; ++y)
      std::memcpy(scratch_.data() + rowBytes * static_cast<std::size_t>(kFrameHeight - 1 - y),
                  topDown + static_cast<std::size_t>(stride) * y, rowBytes);
    // A second copy serves CurrentFrame, since scratch_ is read outside the lock.
    current_ = scratch_;
  }
  // Only this thread writes scratch_, so the sink reads it outside the lock.
  if (sink_) sink_->OnFrame(scratch_.data(), scratch_.size());
}

std::vector<std::uint8_t> GstDevice::CurrentFrame() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return current_;
}

bool GstDevice::GetRange(Property p, PropertyRange* range) const {
  const int slot = Slot(p);
  // The range comes from what Open saved, so no pipeline is touched here.
  if (slot < 0 || !hasRange_[slot] || !range) return false;
  *range = ranges_[slot];
  return true;
}

bool GstDevice::GetValue(Property p, long* value) const {
  GstColorBalance* balance = nullptr;
  GstColorBalanceChannel* channel = FindChannel(pipeline_, p, &balance);
  if (!channel || !value) {
    // The balance is set just when a channel was found, so this releases it when the missing part
    // is the output pointer.
    if (balance) gst_object_unref(balance);
    return false;
  }
  *value = gst_color_balance_get_value(balance, channel);
  gst_object_unref(balance);
  return true;
}

bool GstDevice::SetValue(Property p, long value) {
  GstColorBalance* balance = nullptr;
  GstColorBalanceChannel* channel = FindChannel(pipeline_, p, &balance);
  // Without a pipeline the search finds no channel either, so setting a value before Open returns
  // false.
  if (!channel) return false;
  gst_color_balance_set_value(balance, channel, static_cast<gint>(value));
  gst_object_unref(balance);
  return true;
}

}  // namespace platform::camera
