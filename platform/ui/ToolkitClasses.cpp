// The toolkit's classes, protocols and common properties in the class registry.

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/VisualEffectView.h"
#include "platform/ui/Window.h"

namespace ui {

// Names each class together with the name of its parent. Every parent named here is registered on
// a line above the class that names it, so the chain runs from Object through Responder and View
// to each control. Keep that order when adding a class.
void registerToolkitClasses(ClassRegistry& r) {
    // Object is the only class registered without a parent.
    r.registerClass<Object>("Object");
    r.registerClass<Responder>("Responder", "Object");
    r.registerClass<View>("View", "Responder");
    r.registerClass<Control>("Control", "View");
    r.registerClass<Label>("Label", "View");
    r.registerClass<Button>("Button", "Control");
    r.registerClass<ImageView>("ImageView", "View");
    r.registerClass<TextField>("TextField", "Control");
    // ScrollView sits under View, and TextView, TableView and CollectionView hang from it rather
    // than from View directly.
    r.registerClass<ScrollView>("ScrollView", "View");
    r.registerClass<TextView>("TextView", "ScrollView");
    r.registerClass<TableView>("TableView", "ScrollView");
    r.registerClass<TableViewCell>("TableViewCell", "View");
    r.registerClass<CollectionView>("CollectionView", "ScrollView");
    r.registerClass<CollectionViewCell>("CollectionViewCell", "View");
    r.registerClass<Switch>("Switch", "Control");
    r.registerClass<SegmentedControl>("SegmentedControl", "Control");
    r.registerClass<PageControl>("PageControl", "Control");
    r.registerClass<ProgressView>("ProgressView", "View");
    r.registerClass<ActivityIndicatorView>("ActivityIndicatorView", "View");
    r.registerClass<Window>("Window", "View");
    r.registerClass<VisualEffectView>("VisualEffectView", "View");
    // ViewController derives from Responder, not View, and its two containers derive from it.
    r.registerClass<ViewController>("ViewController", "Responder");
    r.registerClass<NavigationController>("NavigationController", "ViewController");
    r.registerClass<TabBarController>("TabBarController", "ViewController");
    // Layer hangs directly from Object, outside the responder chain.
    r.registerClass<Layer>("Layer", "Object");

    // Protocols are registered by name alone, with no parent, although TextViewDelegate derives
    // from ScrollViewDelegate in C++.
    r.registerProtocol<TableViewDataSource>("TableViewDataSource");
    r.registerProtocol<TableViewDelegate>("TableViewDelegate");
    r.registerProtocol<ScrollViewDelegate>("ScrollViewDelegate");
    r.registerProtocol<CollectionViewDataSource>("CollectionViewDataSource");
    r.registerProtocol<CollectionViewDelegate>("CollectionViewDelegate");
    r.registerProtocol<TextFieldDelegate>("TextFieldDelegate");
    r.registerProtocol<TextViewDelegate>("TextViewDelegate");
    r.registerProtocol<AlertViewDelegate>("AlertViewDelegate");
    r.registerProtocol<NavigationControllerDelegate>("NavigationControllerDelegate");
    r.registerProtocol<TabBarControllerDelegate>("TabBarControllerDelegate");
    r.registerProtocol<GestureRecognizerDelegate>("GestureRecognizerDelegate");

    // Each property pairs a setter and a getter member pointer under a class name and a property
    // name. Only the pairs listed here are reachable by name.
    r.property("View", "tag", &View::setTag, &View::tag);
    r.property("View", "hidden", &View::setHidden, &View::isHidden);
    r.property("View", "alpha", &View::setAlpha, &View::alpha);
    r.property("View", "backgroundColor", &View::setBackgroundColor, &View::backgroundColor);
    r.property("View", "userInteractionEnabled", &View::setUserInteractionEnabled, &View::isUserInteractionEnabled);
    r.property("View", "clipsToBounds", &View::setClipsToBounds, &View::clipsToBounds);
    r.property("View", "accessibilityIdentifier", &View::setAccessibilityIdentifier, &View::accessibilityIdentifier);
    // Frame is settable by name like the simpler flags above.
    r.property("View", "frame", &View::setFrame, &View::frame);
    r.property("Control", "enabled", &Control::setEnabled, &Control::isEnabled);
    r.property("Control", "selected", &Control::setSelected, &Control::isSelected);
    // Label registers five properties, more than any other class but TextField.
    r.property("Label", "text", &Label::setText, &Label::text);
    r.property("Label", "textColor", &Label::setTextColor, &Label::textColor);
    r.property("Label", "font", &Label::setFont, &Label::font);
    r.property("Label", "numberOfLines", &Label::setNumberOfLines, &Label::numberOfLines);
    r.property("Label", "textAlignment", &Label::setTextAlignment, &Label::textAlignment);
    r.property("ImageView", "image", &ImageView::setImage, &ImageView::image);
    r.property("TextField", "text", &TextField::setText, &TextField::text);
    r.property("TextField", "placeholder", &TextField::setPlaceholder, &TextField::placeholder);
    r.property("TextField", "textColor", &TextField::setTextColor, &TextField::textColor);
    r.property("TextField", "font", &TextField::setFont, &TextField::font);
    r.property("TextField", "secureTextEntry", &TextField::setSecureTextEntry, &TextField::isSecureTextEntry);
    r.property("TextField", "keyboardType", &TextField::setKeyboardType, &TextField::keyboardType);
    // Only text is registered for TextView; its setText, setAttributedText and textDidChange all
    // announce didSetProperty with this same name.
    r.property("TextView", "text", &TextView::setText, &TextView::text);
    // The last two properties belong to ViewController, which is registered under Responder rather
    // than View.
    r.property("ViewController", "title", &ViewController::setTitle, &ViewController::title);
    r.property("ViewController", "hidesBottomBarWhenPushed", &ViewController::setHidesBottomBarWhenPushed,
               &ViewController::hidesBottomBarWhenPushed);
}

}  // namespace ui
