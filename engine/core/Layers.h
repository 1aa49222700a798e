#pragma once
#include <string_view>

namespace engine {

// The named layers of the game world; a layer mask has bit (1 << layer) set.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int Player = 1;
inline constexpr int Bot = 2;
inline constexpr int BotWithoutCollisions = 3;
inline constexpr int PlayerNonCollide = 4;
inline constexpr int Road = 5;
inline constexpr int UI = 6;
inline constexpr int Count = 7;
inline constexpr int AllMask = (1 << Count) - 1;

// -1 for an unknown name.
int NameToLayer(std::string_view name);
const char* LayerToName(int layer);
inline constexpr int Mask(int layer) { return 1 << layer; }
} // namespace Layers

} // namespace engine
