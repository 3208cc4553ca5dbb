// The signed-in page: the home screen at the top, centred, at most 960 wide
// from a width of 760 on, else at most 530 (the fixed window is filled).
import QtQuick
import Tavin.Settings
import Tavin.Home

Rectangle {
    id: page
    objectName: "mainPage"

    readonly property HomePageState homeState: homeModel

    color: ThemePalette.background

    MainPageState {
        id: mainState
    }

    HomePageState {
        id: homeModel
    }

    HomePage {
        objectName: "homePage"
        home: homeModel
        trafficQuota: mainState.trafficQuota
        trafficStats: mainState.trafficStats
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.width, page.width >= 760 ? 960 : 530)
    }
}
