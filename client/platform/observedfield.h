// Assignment of an observed field: observers hear only of real changes.
#pragma once

#include <utility>

namespace orvanel {

// Sets field to value and emits changed on object, unless the two are already equal.
template <typename Object, typename T>
void assignObserved(Object* object, T& field, T value, void (Object::*changed)()) {
    if (field == value)
        return;
    field = std::move(value);
    emit(object->*changed)();
}

} // namespace orvanel
