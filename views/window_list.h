// Every window's description, in the order marrowby-dump writes them. A new
// window adds its description to the list in window_list.cpp.
#pragma once

#include <span>

#include "views/window_description.h"

std::span<const WindowDescription* const> WindowDescriptions();
