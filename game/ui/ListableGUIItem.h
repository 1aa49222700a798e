#pragma once
#include "engine/core/Component.h"

namespace drift {

// The component on a list row's root: it keeps the data the row shows. Subclasses fill their
// widgets in SetupItem and call the base.
template <class T> class ListableGUIItem : public engine::Component {
public:
    const T& dataItem() const { return m_dataItem; }
    virtual void SetupItem(const T& dataItem) { m_dataItem = dataItem; }

private:
    T m_dataItem{};
};

} // namespace drift
