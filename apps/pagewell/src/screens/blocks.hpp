#pragma once

// Every shared piece that the screens are assembled from: buttons and their callbacks, text
// styles, gaps and the page frame, the headers, the banners, and the labels of records.

#include "screens/banners.hpp"
#include "screens/buttons.hpp"
#include "screens/headers.hpp"
#include "screens/labels.hpp"
#include "screens/layout.hpp"
#include "screens/texts.hpp"
