#pragma once

// The base of the two form fields, the drop-down list and the number field: an identifier that
// falls back to the type's own name (`Self::kFallbackId`) while it is empty, a label for
// assistive technology, and the toolkit's kind 0 in `query_none_80`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "vask_ui/widget/control.hpp"

namespace vask_ui::widget {

template <typename Self>
class Field : public Control {
public:
    Self with_id(std::string id) && {
        id_ = std::move(id);
        return std::move(static_cast<Self&>(*this));
    }
    Self with_label(std::string_view label) && {
        label_ = std::string(label);
        return std::move(static_cast<Self&>(*this));
    }
    const std::optional<std::string>& label() const { return label_; }

    std::optional<std::string> widget_id() const override {
        return id_.empty() ? std::string(Self::kFallbackId) : id_;
    }
    std::uint8_t query_none_80() const override { return 0; }

protected:
    std::string id_;
    std::optional<std::string> label_;
};

}  // namespace vask_ui::widget
