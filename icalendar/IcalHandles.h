#pragma once
// Ownership of libical's objects and strings, released when the handle goes.

#include <libical/ical.h>

#include <memory>

struct IcalComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using IcalComponent = std::unique_ptr<icalcomponent, IcalComponentFree>;

struct IcalRecurIteratorFree {
    void operator()(icalrecur_iterator* iterator) const { icalrecur_iterator_free(iterator); }
};
using IcalRecurIterator = std::unique_ptr<icalrecur_iterator, IcalRecurIteratorFree>;

// A string libical handed over with the caller to free it (the *_r functions).
struct IcalBufferFree {
    void operator()(char* buffer) const { icalmemory_free_buffer(buffer); }
};
using IcalBuffer = std::unique_ptr<char, IcalBufferFree>;
