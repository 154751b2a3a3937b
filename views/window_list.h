// Every window's description, in the order marrowby-dump writes them: the
// main window's headers, the section table, the data directory, the exports
// and the imports. A new window adds its description here.
#pragma once

#include <span>

#include "views/window_description.h"

std::span<const WindowDescription* const> WindowDescriptions();
