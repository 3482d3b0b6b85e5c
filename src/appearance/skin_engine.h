#pragma once
// The skin engine the program carries inside itself, mapped from memory by our own
// loader, and the call that hands it a skin resource. The engine's routines are native
// routines of this program, reached through the call gate.

#include "appearance/memory_library.h"

#include <QColor>

namespace appearance {

// Registers the engine's routines on the engine's gate and maps the embedded image into
// `engine`. A failure leaves it empty and is not reported.
void mapSkinEngine(MemoryLibrary& engine);
// Calls the engine's SkinH_AttachRes with the resource; nothing when the engine is not
// mapped. hue turns the palette by degrees, saturation and brightness move it by
// percent of the full range (-100..100).
void attachSkinResource(const MemoryLibrary& engine, const Bytes& resource, const Text& password,
                        int hue, int saturation, int brightness);

// The engine's entry and SkinH_AttachRes routines.
void registerSkinEngineRoutines(CallGate& gate);
QColor shiftColour(const QColor& colour, int hue, int saturation, int brightness);

} // namespace appearance
