// DNCellWidgetHost: what the row widgets ask of the row they sit in. A row that shows a play
// button or a profile icon derives from it as well as from DNCell; a widget whose host row does
// not answers nothing. Main thread only.
#pragma once

class DNCellWidgetHost {
public:
    virtual ~DNCellWidgetHost() = default;
    // The thumbnail's play button was clicked.
    virtual void onPlayClicked() {}
    // The profile icon's left (profile picture) and right (settings) buttons were clicked.
    virtual void onChangeCurProfileSetting() {}
    virtual void onChangeProfileType() {}
};
