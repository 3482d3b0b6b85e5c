#include "appearance/skin_engine.h"

#include "appearance/embedded_skin.h"
#include "appearance/skin_engine_abi.h"
#include "appearance/skin_resource.h"
#include "platform/module/le_bytes.h"
#include "shell/controls.h"

#include <QApplication>
#include <QPalette>
#include <algorithm>

namespace appearance {

namespace {

constexpr std::uint32_t kProcessAttach = 1;

QPalette::ColorRole paletteRole(SkinRole role) {
    static constexpr QPalette::ColorRole roles[] = {QPalette::Window,
                                                    QPalette::WindowText,
                                                    QPalette::Base,
                                                    QPalette::AlternateBase,
                                                    QPalette::Text,
                                                    QPalette::Button,
                                                    QPalette::ButtonText,
                                                    QPalette::BrightText,
                                                    QPalette::Highlight,
                                                    QPalette::HighlightedText,
                                                    QPalette::Light,
                                                    QPalette::Midlight,
                                                    QPalette::Mid,
                                                    QPalette::Dark,
                                                    QPalette::Shadow,
                                                    QPalette::ToolTipBase,
                                                    QPalette::ToolTipText,
                                                    QPalette::Link,
                                                    QPalette::PlaceholderText};
    static_assert(std::size(roles) == static_cast<std::size_t>(SkinRole::Count));
    return roles[static_cast<std::size_t>(role)];
}

void applySkin(const SkinResource& skin, int hue, int saturation, int brightness) {
    QPalette palette = QApplication::palette();
    for (const SkinColour& colour : skin.palette)
        palette.setColor(
            paletteRole(colour.role),
            shiftColour(toQColor(static_cast<int>(colour.rgb)), hue, saturation, brightness));
    QApplication::setPalette(palette);
    // After the palette: the style sheet's palette(...) colours are taken from it.
    qApp->setStyleSheet(QString::fromUtf8(skin.styleSheet));
}

// On attach the engine checks that it was mapped whole: its relocated self-pointer
// names its own entry, and its kernel32 import is bound to a routine the gate runs.
std::uint32_t engineEntry(CallGate& gate, const NativeCall& call) {
    std::uint32_t base = call.arg(0);
    if (call.arg(1) != kProcessAttach)
        return 1;
    std::span<const std::uint8_t> image = call.memory.region(base).from(base);
    std::optional<std::uint32_t> self = le::u32(image, kSkinEngineLayout.selfPointerRva);
    std::optional<std::uint32_t> tick = le::u32(image, kSkinEngineLayout.tickSlotRva);
    if (!self || *self != base + kSkinEngineLayout.entryRva || !tick)
        return 0;
    return gate.call(*tick, {}).has_value() ? 1 : 0;
}

// SkinH_AttachRes(resource address, length, password, hue, saturation, brightness).
// Our resources carry no password; a resource that is not well-formed changes nothing.
std::uint32_t engineAttach(const NativeCall& call) {
    std::uint32_t address = call.arg(0);
    std::span<const std::uint8_t> bytes = call.memory.region(address).from(address);
    if (call.arg(1) > bytes.size())
        return 0;
    std::optional<SkinResource> skin = decodeSkinResource(bytes.first(call.arg(1)));
    if (!skin)
        return 0;
    applySkin(*skin, static_cast<std::int32_t>(call.arg(3)), static_cast<std::int32_t>(call.arg(4)),
              static_cast<std::int32_t>(call.arg(5)));
    return 1;
}

std::span<const std::uint8_t> textBytes(const Text& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.c_str()), text.size() + 1};
}

} // namespace

QColor shiftColour(const QColor& colour, int hue, int saturation, int brightness) {
    if (hue == 0 && saturation == 0 && brightness == 0)
        return colour;
    int h = 0, s = 0, v = 0;
    colour.getHsv(&h, &s, &v);
    if (h >= 0) // a grey has no hue to turn
        h = ((h + hue % 360) % 360 + 360) % 360;
    s = std::clamp(s + std::clamp(saturation, -100, 100) * 255 / 100, 0, 255);
    v = std::clamp(v + std::clamp(brightness, -100, 100) * 255 / 100, 0, 255);
    return QColor::fromHsv(h, s, v, colour.alpha());
}

void registerSkinEngineRoutines(CallGate& gate) {
    gate.registerRoutine(kEngineEntryRoutine,
                         [&gate](const NativeCall& call) { return engineEntry(gate, call); });
    gate.registerRoutine(kEngineAttachRoutine, engineAttach);
}

void mapSkinEngine(MemoryLibrary& engine) {
    registerSkinEngineRoutines(engine.platform().gate);
    // An engine that does not load exports nothing: the program keeps the toolkit's own
    // look, and attaching a skin does nothing.
    static_cast<void>(engine.loadImage(embeddedSkinEngine()));
}

void attachSkinResource(const MemoryLibrary& engine, const Bytes& resource, const Text& password,
                        int hue, int saturation, int brightness) {
    std::uint32_t attach = engine.findExport(kEngineAttachExport);
    if (attach == 0)
        return;
    ModulePlatform& platform = engine.platform();
    // The engine reads its arguments by 32-bit address: they go into module memory.
    ModuleBlock data(platform.memory, resource);
    std::optional<ModuleBlock> secret;
    if (!password.empty())
        secret.emplace(platform.memory, textBytes(password));
    platform.gate.call(attach, {data.address(), static_cast<std::uint32_t>(resource.size()),
                                secret ? secret->address() : 0u, static_cast<std::uint32_t>(hue),
                                static_cast<std::uint32_t>(saturation),
                                static_cast<std::uint32_t>(brightness)});
}

} // namespace appearance
