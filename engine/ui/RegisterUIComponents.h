#pragma once

namespace engine {

// Registers every UI component type and its template fields (and the bindable UI methods), so
// panel templates can use them. Call once at start-up; tests call it too. Safe to call again.
void RegisterUIComponents();

} // namespace engine
