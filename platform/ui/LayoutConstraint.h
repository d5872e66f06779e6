#pragma once

// A layout constraint: item1.attribute1 (=, <= or >=) multiplier ×
// item2.attribute2 + constant, with a priority. Item 2 may be nothing (a
// constant), a view, or a view's safe-area guide. An active constraint is
// held by its first item; both items are referenced weakly. Changing a
// constraint marks the views it places for layout.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Object.h"

namespace ui {

class View;

enum class LayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
    FirstBaseline,
    LastBaseline,
};

enum class LayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

enum class LayoutGuide { None, SafeArea };

namespace LayoutPriority {
inline constexpr float Required = 1000;
inline constexpr float DefaultHigh = 750;
inline constexpr float Medium = 500;
inline constexpr float DefaultLow = 250;
inline constexpr float FittingSizeLevel = 50;
}  // namespace LayoutPriority

// One attribute of a view or of its safe-area guide (the platform's anchors).
struct LayoutAnchor {
    std::weak_ptr<View> view;
    LayoutAttribute attribute = LayoutAttribute::NotAnAttribute;
    LayoutGuide guide = LayoutGuide::None;

    // New inactive constraints from this anchor.
    std::shared_ptr<class LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double constant = 0) const;
    std::shared_ptr<class LayoutConstraint> constraintGreaterThanOrEqualTo(const LayoutAnchor& other,
                                                                           double constant = 0) const;
    std::shared_ptr<class LayoutConstraint> constraintLessThanOrEqualTo(const LayoutAnchor& other,
                                                                        double constant = 0) const;
    std::shared_ptr<class LayoutConstraint> constraintEqualToConstant(double constant) const;
    std::shared_ptr<class LayoutConstraint> constraintEqualTo(const LayoutAnchor& other, double multiplier,
                                                              double constant) const;
};

class LayoutConstraint : public Object {
public:
    // A new, inactive constraint.
    static std::shared_ptr<LayoutConstraint> create(const std::shared_ptr<View>& item1, LayoutAttribute attribute1,
                                                    LayoutRelation relation, const std::shared_ptr<View>& item2,
                                                    LayoutAttribute attribute2, double multiplier = 1,
                                                    double constant = 0, LayoutGuide guide2 = LayoutGuide::None);
    static void activate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);
    static void deactivate(const std::vector<std::shared_ptr<LayoutConstraint>>& constraints);

    std::shared_ptr<View> firstItem() const { return first_.lock(); }
    std::shared_ptr<View> secondItem() const { return second_.lock(); }
    bool hasSecondItem() const { return hasSecond_; }
    LayoutAttribute firstAttribute() const { return attr1_; }
    LayoutAttribute secondAttribute() const { return attr2_; }
    LayoutGuide secondGuide() const { return guide2_; }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }
    void setMultiplier(double m);
    double constant() const { return constant_; }
    void setConstant(double c);
    float priority() const { return priority_; }
    void setPriority(float p);
    bool isActive() const { return active_; }
    // Activating installs the constraint on its first item; deactivating removes it.
    void setActive(bool active);
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }
    // "label.top == superview.top + 10 @750" for dumps and logs.
    std::string description() const;

private:
    friend class View;
    void markForLayout() const;

    std::weak_ptr<View> first_, second_;
    bool hasSecond_ = false;
    LayoutAttribute attr1_ = LayoutAttribute::NotAnAttribute, attr2_ = LayoutAttribute::NotAnAttribute;
    LayoutGuide guide2_ = LayoutGuide::None;
    LayoutRelation relation_ = LayoutRelation::Equal;
    double multiplier_ = 1, constant_ = 0;
    float priority_ = LayoutPriority::Required;
    bool active_ = false;
    std::string identifier_;
};

}  // namespace ui
