#pragma once

// One row of the settings tree ("QZSettingMain.plist", a resource of the
// bundle): optional texts that the row views of the plist-driven settings
// lists read. Missing keys leave a field empty; keys that are no field are
// ignored; a row that is no dictionary, or a value that is no text or
// number, fails the build. Which view reads which field:
//   header: imageViewHead (avatar image name), imageTextLabel (text on the
//           avatar), apartment (presence: the stored company name shows),
//           position, arrow_btn, userRealName (the list sets it);
//   navigation row: imageViewCell (icon), cellLabel, arrowCell_btn;
//   version row: labelEdition, labelCurEdition, labelCheckUpdate (presence);
//   nothing reads userName and logOutLabel.

#include <optional>
#include <string>

#include "model/base/QZModel.h"

class QZSettingMainModel : public QZModel {
public:
    std::optional<std::string> imageViewHead;
    std::optional<std::string> imageTextLabel;
    std::optional<std::string> userName;
    std::optional<std::string> apartment;
    std::optional<std::string> position;
    std::optional<std::string> arrow_btn;
    std::optional<std::string> userRealName;
    std::optional<std::string> imageViewCell;
    std::optional<std::string> cellLabel;
    std::optional<std::string> arrowCell_btn;
    std::optional<std::string> labelEdition;
    std::optional<std::string> labelCurEdition;
    std::optional<std::string> labelCheckUpdate;
    std::optional<std::string> logOutLabel;

    static const ModelClass& reflection();
    const ModelClass& modelClass() const override { return reflection(); }
};
