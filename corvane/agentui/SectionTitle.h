#pragma once

#include "corvane/kit/SectionCaption.h"

namespace corvane {

/// The caption of a section in the agent panels: the page caption itself, without insets of its
/// own (`SectionTitle(title)` gives the title upper-cased, 11 semibold, spaced, secondary).
using SectionTitle = SectionCaption;

}  // namespace corvane
