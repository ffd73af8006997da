/* DISPIDs of the control, its tools, its toolbars and its events: included by
   Palisade.idl and by the library's C++, so the type library and the code that
   tells a container which property changed, or fires an event, share one source.
   The standard ones keep the system's names of olectl.h. Hosts bind by these
   numbers: they never change. */
#ifndef PALISADE_DISPIDS_H
#define PALISADE_DISPIDS_H

#ifdef __WIDL__
/* The IDL compiler reads no C header: the standard DISPIDs with their olectl.h values. */
#define DISPID_BACKCOLOR                 (-501)
/* The C++ build takes these from olectl.h instead, so each value here must equal the olectl.h one,
   or the type library and the code would use different numbers. */
#define DISPID_FONT                      (-512)
#define DISPID_FORECOLOR                 (-513)
#define DISPID_ENABLED                   (-514)
#define DISPID_PICTURE                   (-523)
#define DISPID_REFRESH                   (-550)
#define DISPID_ABOUTBOX                  (-552)
/* Click, DblClick and the three mouse events carry these stock numbers in the kEvents table of
   Events.cpp. */
#define DISPID_CLICK                     (-600)
#define DISPID_DBLCLICK                  (-601)
#define DISPID_MOUSEDOWN                 (-605)
#define DISPID_MOUSEMOVE                 (-606)
#define DISPID_MOUSEUP                   (-607)
#else
#include <olectl.h>
#endif

/* PalisadeCtl (IPlToolBarControl) */
#define DISPID_PL_ACTIVECOLORS           1045
/* The values follow neither list order nor a run: 1045 precedes 1053, and 1133 sits among the
   1050s. A new entry takes a number no line here uses. */
#define DISPID_PL_CUSTOMIZATIONSTRINGS   1053
#define DISPID_PL_DISPLAYCONTEXTMENU     1055
#define DISPID_PL_FONTSOURCE             1056
#define DISPID_PL_STYLE                  1133
#define DISPID_PL_MENUANIMATIONS         1057
#define DISPID_PL_PERSONALIZEDMENUS      1127
/* A few members have small numbers, 56 and 61 here and 39 and 30 below; they are as fixed as the
   others. */
#define DISPID_PL_PICTUREBACKGROUND      56
#define DISPID_PL_PICTUREBACKGROUNDMASKCOLOR 1036
#define DISPID_PL_PICTUREBACKGROUNDSTYLE 61
#define DISPID_PL_PICTUREBACKGROUNDUSEMASK 1037
#define DISPID_PL_REDRAW                 1009
#define DISPID_PL_SHOWSHORTCUTSINTOOLTIPS 1058
#define DISPID_PL_SHOWTOOLTIPS           1059
#define DISPID_PL_LARGEICONS             1095
#define DISPID_PL_TAGVARIANT             39
#define DISPID_PL_TOOLBARS               1060
#define DISPID_PL_TOOLS                  1024
#define DISPID_PL_TOOLTIPDELAY           1061
#define DISPID_PL_VISIBLE                1025
#define DISPID_PL_CUSTOMIZE              1062
#define DISPID_PL_LOADCONFIGURATIONEX    1093
/* The Ex variants, 1093 and 1094, sit far from their plain forms, 1065 and 1068. */
#define DISPID_PL_LOADCONFIGURATION      1065
#define DISPID_PL_LOADLAYOUT             1066
#define DISPID_PL_PLAYSOUNDFILE          30
#define DISPID_PL_POPUPMENU              1067
#define DISPID_PL_SAVECONFIGURATION      1068
#define DISPID_PL_SAVECONFIGURATIONEX    1094
#define DISPID_PL_SAVELAYOUT             1069
#define DISPID_PL_TOOLBARFROMPOSITION    1070
#define DISPID_PL_TOOLFROMPOSITION       1052
#define DISPID_PL_WHEREIS                1041
#define DISPID_PL_GETDOCKHEIGHT          1122
#define DISPID_PL_GETDOCKWIDTH           1123
#define DISPID_PL_ATTACHWINDOW           1125
#define DISPID_PL_RESETUSAGE             1131
#define DISPID_PL_DRAGFULLTOOLBARS       1135
#define DISPID_PL_FLOATINGTOOLBARFADEDELAY 1136
#define DISPID_PL_GETXPITEMCOLOR         1137

/* PlTool (IPlTool) */
#define DISPID_PL_AUTOWRAP               1027
/* Tool members are again out of order, with 1116 following 1030. */
#define DISPID_PL_CATEGORY               1029
#define DISPID_PL_COMBOBOX               1030
#define DISPID_PL_CTLWIDTH               1116
#define DISPID_PL_CUSTOMIZABLE           1126
#define DISPID_PL_DESCRIPTION            1031
#define DISPID_PL_EDIT                   1032
#define DISPID_PL_FORECOLORSOURCE        1001
#define DISPID_PL_GROUP                  1035
#define DISPID_PL_GROUPALLOWALLUP        1038
#define DISPID_PL_HEIGHT                 1040
#define DISPID_PL_INDEX                  1005
#define DISPID_PL_ID                     1042
#define DISPID_PL_LEFT                   1092
#define DISPID_PL_MENU                   1043
#define DISPID_PL_MENUVISIBILITY         1128
#define DISPID_PL_NAME                   1018
#define DISPID_PL_PICTURESIZE            1088
#define DISPID_PL_USEMASKCOLOR           1089
#define DISPID_PL_PICTUREBMP             1096
/* PICTUREDISABLED is 28 while its BMP partner is 1098, so paired names share no pattern of
   numbers. */
#define DISPID_PL_PICTUREDISABLED        28
#define DISPID_PL_PICTUREDISABLEDBMP     1098
#define DISPID_PL_PICTUREDOWN            1044
#define DISPID_PL_PICTUREDOWNBMP         1097
#define DISPID_PL_PICTUREDOWNDISABLED    1046
#define DISPID_PL_PICTUREDOWNDISABLEDBMP 1099
#define DISPID_PL_RECENTLYUSED           1129
#define DISPID_PL_SHORTCUT               1047
/* ClickTool passes this to PropertyChanged after a state button changes, so IPropertyNotifySink
   clients learn of the change by this number. */
#define DISPID_PL_STATE                  1048
#define DISPID_PL_DISPLAYSTYLE           1090
#define DISPID_PL_TOOLTIPTEXT            1049
#define DISPID_PL_TOP                    1091
#define DISPID_PL_TYPE                   1050
#define DISPID_PL_WIDTH                  1051
#define DISPID_PL_SETFOCUS               1115
#define DISPID_PL_CHANGEALL              1124

/* PlToolBar (IPlToolBar) */
#define DISPID_PL_ALLOWCUSTOMIZE         1002
/* Toolbar members; FONT3D at 9 is another small number. */
#define DISPID_PL_ALLOWHIDING            1003
#define DISPID_PL_CAPTIONALIGNMENT       1028
#define DISPID_PL_DISPLAYGRABHANDLES     1008
#define DISPID_PL_DISPLAYMORETOOLSBUTTON 1130
#define DISPID_PL_DOCKEDCOLUMN           1010
#define DISPID_PL_DOCKEDROW              1011
#define DISPID_PL_DOCKEDSTATUS           1012
#define DISPID_PL_DOCKFLAGS              1013
/* The floating geometry runs 1014 to 1017 for height, left, top and width. */
#define DISPID_PL_FLOATINGHEIGHT         1014
#define DISPID_PL_FLOATINGLEFT           1015
#define DISPID_PL_FLOATINGTOP            1016
#define DISPID_PL_FLOATINGWIDTH          1017
#define DISPID_PL_FONT3D                 9
#define DISPID_PL_STOCK                  1020
#define DISPID_PL_TOOLBARSTYLE           1021
#define DISPID_PL_RESET                  1119

/* Events of PalisadeCtl (DPlToolBarsEvents) */
#define DISPID_PL_TOOLCLICK              1071
/* Each event has one row in the kEvents table of Events.cpp, which pairs it with its name and
   argument types. ToolClick, 1071, is what ClickTool fires with the tool's dispatch. */
#define DISPID_PL_CTLCLICK               1118
#define DISPID_PL_COMBOCLOSEUP           1072
#define DISPID_PL_COMBODROPDOWN          1073
#define DISPID_PL_ONCUSTOMIZE            1074
#define DISPID_PL_TOOLBARENTER           1075
#define DISPID_PL_TOOLBAREXIT            1076
#define DISPID_PL_TOOLBARMODIFIED        1077
#define DISPID_PL_TOOLCHANGE             1078
#define DISPID_PL_TOOLDBLCLICK           1079
#define DISPID_PL_TOOLDROPDOWN           1080
#define DISPID_PL_TOOLENTER              1081
#define DISPID_PL_TOOLEXIT               1082
#define DISPID_PL_TOOLGOTFOCUS           1083
#define DISPID_PL_TOOLKEYDOWN            1084
#define DISPID_PL_TOOLKEYPRESS           1085
#define DISPID_PL_TOOLKEYUP              1086
#define DISPID_PL_TOOLLOSTFOCUS          1087
#define DISPID_PL_TOOLCLOSEUP            1100
/* IconSizeChanged and AfterCustomize take no arguments in that table. */
#define DISPID_PL_ICONSIZECHANGED        1120
#define DISPID_PL_AFTERCUSTOMIZE         1121
/* 1138 is the highest number in the file. */
#define DISPID_PL_BEFORETOOLKEYDOWN      1138

#endif
