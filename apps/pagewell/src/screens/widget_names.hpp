#pragma once

// The toolkit's widget types and the surface's messages under the short names that the screens
// build with. For the screens' own sources; headers spell the names out.

#include "model/message.hpp"
#include "vask_ui/widget/banner.hpp"
#include "vask_ui/widget/card.hpp"
#include "vask_ui/widget/card_grid.hpp"
#include "vask_ui/widget/column.hpp"
#include "vask_ui/widget/container.hpp"
#include "vask_ui/widget/icon.hpp"
#include "vask_ui/widget/local_state.hpp"
#include "vask_ui/widget/page_preview.hpp"
#include "vask_ui/widget/progress_bar.hpp"
#include "vask_ui/widget/row.hpp"
#include "vask_ui/widget/scrollable.hpp"
#include "vask_ui/widget/spacer.hpp"

namespace pagewell::screens {

using vask_ui::widget::LocalState;
using vask_ui::widget::banner::Banner;
using vask_ui::widget::card::Card;
using vask_ui::widget::card::CardGrid;
using vask_ui::widget::column::Column;
using vask_ui::widget::container::Container;
using vask_ui::widget::icon::IconWidget;
using vask_ui::widget::page_preview::PagePreview;
using vask_ui::widget::progress_bar::ProgressBar;
using vask_ui::widget::row::Row;
using vask_ui::widget::scrollable::Scrollable;
using vask_ui::widget::spacer::Spacer;
namespace msg = model::msg;

}  // namespace pagewell::screens
