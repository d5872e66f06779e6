#pragma once

// Declarations of the toolkit's classes, for headers that only name them (by
// reference or smart pointer); the .cpp includes the full headers. Also brings
// the foundation's declarations, as screen headers name notifications.

#include "platform/foundation/Forward.h"

namespace ui {
class ActivityIndicatorView;
class AlertController;
class AlertView;
class Animation;
class BarButtonItem;
class BezierPath;
class Button;
class CollectionView;
class CollectionViewCell;
class Control;
class GestureRecognizer;
class GradientLayer;
class GraphicsContext;
class Image;
class ImageView;
class KeyframeAnimation;
class Label;
class Layer;
class LayoutConstraint;
class LongPressGestureRecognizer;
class NavigationBar;
class NavigationController;
class NavigationItem;
class Object;
class PageControl;
class PanGestureRecognizer;
class ProgressOverlay;
class ProgressView;
class Responder;
class ScrollView;
class SegmentedControl;
class ShapeLayer;
class SwipeGestureRecognizer;
class Switch;
class TabBarController;
class TabBarItem;
class TableView;
class TableViewCell;
class TagListView;
class TapGestureRecognizer;
class TextField;
class TextView;
class Touch;
class URLImageView;
class View;
class ViewController;
class VisualEffectView;
class WebView;
class Window;
}  // namespace ui
