#pragma once
// What the generated skin engine image and the program agree on: the native routines
// its stubs name. The image's layout comes with it (appearance/embedded_skin.h).

namespace appearance {

inline constexpr const char* kEngineEntryRoutine = "SkinH_EL!DllMain";
inline constexpr const char* kEngineAttachRoutine = "SkinH_EL!SkinH_AttachRes";
inline constexpr const char* kEngineAttachExport = "SkinH_AttachRes";

} // namespace appearance
