#pragma once
// Typed settings. Every persistent setting is one global object (see parameter_catalogue.h):
// a key (its name in parameters.xml), a default, a minimum, a maximum and the current value.
// Objects shown in the main window carry a WindowControl part as well (control id, row, handle).
//
//   core::MAX_LIVE.value()            read the current value (any thread)
//   core::MAX_LIVE.setValue(120);     change it ...
//   core::MAX_LIVE.save();            ... and rewrite parameters.xml at once (logs "MAX_LIVE=120")
//
// Bool, integer and float values are atomics; text values sit behind a small mutex and are
// handed out as copies, so readers on other threads never see a string being replaced.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

#include "platform/gui/types.h"

namespace pugi {
class xml_document;
}

namespace core {

class Parameter {
public:
    explicit Parameter(std::string key) : name(std::move(key)) {}
    virtual ~Parameter() = default;
    Parameter(const Parameter&) = delete;
    Parameter& operator=(const Parameter&) = delete;

    const std::string name;  // key in parameters.xml; the caption for a CommandButton
};

namespace detail {

// Holds the current value so that any thread may read it while another writes it.
template <typename T>
class ValueCell {
public:
    explicit ValueCell(T initial) : value_(initial) {}
    T get() const { return value_.load(); }
    void set(T v) { value_.store(v); }

private:
    std::atomic<T> value_;
};

template <>
class ValueCell<std::string> {
public:
    explicit ValueCell(std::string initial) : value_(std::move(initial)) {}
    std::string get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }
    void set(std::string v) {
        std::lock_guard lock(mutex_);
        value_ = std::move(v);
    }

private:
    mutable std::mutex mutex_;
    std::string value_;
};

}  // namespace detail

template <typename T>
class TypedParameter : public Parameter {
public:
    TypedParameter(std::string key, T defaultVal, T minVal, T maxVal)
        : Parameter(std::move(key)), defaultValue(defaultVal), minValue(minVal), maxValue(maxVal), value_(defaultVal) {}

    T value() const { return value_.get(); }
    void setValue(T v) { value_.set(std::move(v)); }

    const T defaultValue;
    const T minValue;
    const T maxValue;

private:
    detail::ValueCell<T> value_;
};

class BoolParameter : public TypedParameter<bool> {
public:
    BoolParameter(std::string key, bool defaultVal) : TypedParameter(std::move(key), defaultVal, defaultVal, defaultVal) {}

    // Reads the entry from a loaded parameters.xml; false (and the default taken) when missing.
    bool read(const pugi::xml_document& document);
    // Rewrites this one entry of parameters.xml with the current value.
    void save() const;
    // "{}={}" with "true" or "false".
    void log() const;
};

class IntParameter : public TypedParameter<std::int32_t> {
public:
    IntParameter(std::string key, std::int32_t defaultVal, std::int32_t minVal, std::int32_t maxVal)
        : TypedParameter(std::move(key), defaultVal, minVal, maxVal) {}

    std::int32_t clamp(std::int32_t v) const { return v < minValue ? minValue : v > maxValue ? maxValue : v; }

    // Reads and clamps the entry; false (and the default taken) when missing.
    bool read(const pugi::xml_document& document, bool logIt = true);
    void save() const;
    void log() const;
};

class FloatParameter : public TypedParameter<float> {
public:
    FloatParameter(std::string key, float defaultVal, float minVal, float maxVal)
        : TypedParameter(std::move(key), defaultVal, minVal, maxVal) {}

    float clamp(float v) const { return v < minValue ? minValue : v > maxValue ? maxValue : v; }
};

class StringParameter : public TypedParameter<std::string> {
public:
    StringParameter(std::string key, std::string defaultVal)
        : TypedParameter(std::move(key), defaultVal, defaultVal, defaultVal) {}

    bool read(const pugi::xml_document& document);
    void save() const;
    void log() const;
};

class WindowControl {
public:
    WindowControl(std::uint16_t id, std::uint32_t rowY) : controlId(id), row(rowY) {}
    virtual ~WindowControl() = default;
    WindowControl(const WindowControl&) = delete;
    WindowControl& operator=(const WindowControl&) = delete;

    const std::uint16_t controlId;  // 0x8000 + n: child window id and command id
    const std::uint32_t row;        // pixel y of the control's row in the client area
    // The child control; kNoWindow until it is created. Read by any thread.
    std::atomic<platform::gui::WindowHandle> hwnd{platform::gui::kNoWindow};
    // Edit fields: the procedure the field had before it was subclassed (window thread only).
    platform::gui::WindowProc previousProc;
};

class CheckBoxParameter : public BoolParameter, public WindowControl {
public:
    CheckBoxParameter(std::string key, bool defaultVal, std::uint16_t id, std::uint32_t rowY)
        : BoolParameter(std::move(key), defaultVal), WindowControl(id, rowY) {}
};

class IntFieldParameter : public IntParameter, public WindowControl {
public:
    IntFieldParameter(std::string key, std::int32_t defaultVal, std::int32_t minVal, std::int32_t maxVal,
                      std::uint16_t id, std::uint32_t rowY)
        : IntParameter(std::move(key), defaultVal, minVal, maxVal), WindowControl(id, rowY) {}
};

class FloatFieldParameter : public FloatParameter, public WindowControl {
public:
    FloatFieldParameter(std::string key, float defaultVal, float minVal, float maxVal, std::uint16_t id,
                        std::uint32_t rowY)
        : FloatParameter(std::move(key), defaultVal, minVal, maxVal), WindowControl(id, rowY) {}
};

class StringFieldParameter : public StringParameter, public WindowControl {
public:
    StringFieldParameter(std::string key, std::string defaultVal, std::uint16_t id, std::uint32_t rowY)
        : StringParameter(std::move(key), std::move(defaultVal)), WindowControl(id, rowY) {}
};

// A push button: the key is its caption; it has no value and is never stored.
class CommandButton : public Parameter, public WindowControl {
public:
    CommandButton(std::string caption, std::uint16_t id, std::uint32_t rowY)
        : Parameter(std::move(caption)), WindowControl(id, rowY) {}
};

}  // namespace core
