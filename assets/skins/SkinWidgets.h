// The recurring elements of the skin: button plates in three tones and three states, step
// headers, tab plates, slider parts and round buttons. Every picture of a kind is drawn by one
// function so that the whole set reads as one product.
#pragma once
#include <array>
#include <string>

#include "assets/skins/Glyphs.h"
#include "assets/skins/SkinCanvas.h"

namespace assets::skins {

enum class State { Normal, Hover, Down };
inline constexpr std::array<State, 3> kStates{State::Normal, State::Hover, State::Down};
// Soft: neutral secondary action; Sky: primary action and frame colour; Rose: make-up accent.
enum class Tone { Soft, Sky, Rose };

// A rounded plate filling r.
void ButtonPlate(SkinCanvas& c, const RectF& r, float radius, Tone tone, State state);
// A light accent plate for selected and hovered plates on which the windows write black text.
void SelectedPlate(SkinCanvas& c, const RectF& r, float radius);
// The text colour that goes on a plate of that tone and state.
Color LabelColor(Tone tone, State state);
// A plate filling the canvas with a centred label (and an optional icon in front of it).
void LabelButton(SkinCanvas& c, Tone tone, State state, const std::wstring& label, float px, bool withIcon = false,
                 Glyph icon = Glyph::Dot);

// A step header of the wizards' step panels: number badge and label; current headers are sky.
void StepHeader(SkinCanvas& c, int number, const std::wstring& label, bool current);
// The open/closed arrow that the panels draw at a header's right end: a slice of the header
// background (so the open arrow covers the closed one) with a chevron.
void HeaderArrow(SkinCanvas& c, bool open, int headerWidth, int rightGap);
// Background of an open step, stretched under its header.
void OpenStepBackground(SkinCanvas& c);

// A tab plate: normal plates are light, selected ones carry the accent.
void TabPlate(SkinCanvas& c, bool selected, const std::wstring& label = L"", float px = 12);

// Slider groove, filled groove and knob.
void SliderTrack(SkinCanvas& c, bool filled);
void SliderKnob(SkinCanvas& c);

// A round button (shutter, retake): white ring around an accent disc.
void RoundButton(SkinCanvas& c, State state, Glyph icon, const std::wstring& label);

// A transparent square button with a glyph: hover and down add a soft plate.
void IconButton(SkinCanvas& c, State state, Glyph icon, Color ink, float stroke = 2.0f);

// Plain placeholder for pictures that are loaded but never drawn.
void Placeholder(SkinCanvas& c, Glyph icon);

}  // namespace assets::skins
