#pragma once
// One event travelling through the element tree.
#include "zrui/Dictionary.h"

namespace zrui {

class Element;

class Event {
public:
    enum EventPhase { PHASE_UNKNOWN = 0, PHASE_CAPTURE = 1, PHASE_TARGET = 2, PHASE_BUBBLE = 4 };

    Event(Element* target, const String& type, const Dictionary& parameters, bool interruptible);

    const String& GetType() const { return type_; }
    // The element the event was dispatched on.
    Element* GetTargetElement() const { return target_; }
    // The element whose listeners or handler run now.
    Element* GetCurrentElement() const { return current_; }
    EventPhase GetPhase() const { return phase_; }
    const Dictionary* GetParameters() const { return &parameters_; }
    template <typename T> T GetParameter(const String& key, const T& default_value) const {
        return parameters_.Get<T>(key, default_value);
    }
    // Ends the event's travel after the current element (only when it is interruptible).
    void StopPropagation();
    bool IsPropagating() const { return propagating_; }
    bool IsInterruptible() const { return interruptible_; }

    // Used by the dispatcher.
    void SetCurrentElement(Element* element) { current_ = element; }
    void SetPhase(EventPhase phase) { phase_ = phase; }

private:
    String type_;
    Element* target_;
    Element* current_ = nullptr;
    Dictionary parameters_;
    EventPhase phase_ = PHASE_UNKNOWN;
    bool interruptible_;
    bool propagating_ = true;
};

// Receives events of the elements (or context) it is added to.
class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void ProcessEvent(Event& event) = 0;
    // Called when the listener is added to / removed from an element (not when the element dies).
    virtual void OnAttach(Element* element);
    virtual void OnDetach(Element* element);
};

} // namespace zrui
