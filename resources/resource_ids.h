// Resource and control ids, in the style of a resource header.
#pragma once

// Dialogs, strings, icons
inline constexpr int IDD_ABOUTBOX = 100;
// Dialog template ids run from 100 to 135 with gaps, and no value here repeats any other id in
// this header.
inline constexpr int IDD_HT420_PAGE = 102;
inline constexpr int IDD_DEVICE_SELECT = 104;
inline constexpr int IDD_KV560_PAGE = 134;
inline constexpr int IDD_KV560L_PAGE = 135;
// This is a string-table key. LoadString returns the text of the first entry whose id matches, so
// a second string given this value would never be found.
inline constexpr int IDS_ABOUTBOX = 101;
// This is also a string-table key. An id missing from the table makes LoadString return an empty
// view rather than fail.
inline constexpr int IDS_APP_TITLE = 57344;
inline constexpr int IDR_MAINFRAME = 128;  // application icon
inline constexpr int IDM_ABOUTBOX = 16;    // system menu command

// Common dialog buttons
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;  // the pages' Exit button

// Start-up dialog
inline constexpr int IDC_RADIO_HT420 = 1085;
// The start-up radios use 1085 and 1086, the gap between the shared page block, which ends at
// 1082, and the Attunement block, which starts at 1087.
inline constexpr int IDC_RADIO_KV560 = 1086;

// About box labels
inline constexpr int IDC_ABOUT_VERSION = 1200;
// The About labels sit at 1200 and 1201, above every device-page id.
inline constexpr int IDC_ABOUT_DATE = 1201;

// Device pages: controls shared by all three pages
inline constexpr int IDC_GETIMAGE3 = 1000;
// The shared block spans 1000 to 1082. The unused values 1001, 1003 to 1005, 1007 to 1012, 1019,
// 1021 to 1036, 1038, 1041, 1083 and 1084 are free for a new shared control.
inline constexpr int IDC_GETIMAGE = 1002;
inline constexpr int IDC_OUTPUT = 1006;
inline constexpr int IDC_USERNAME = 1013;
inline constexpr int IDC_USERID = 1014;
inline constexpr int IDC_FINGERID = 1015;
inline constexpr int IDC_PASSWORD = 1016;
inline constexpr int IDC_EFF_FINGER = 1017;
inline constexpr int IDC_SECURITY_LEVEL = 1018;
inline constexpr int IDC_CLEAR = 1020;
inline constexpr int IDC_ENROLL = 1037;
inline constexpr int IDC_IDENTIFY = 1039;
inline constexpr int IDC_STEUP_VALUE = 1040;
inline constexpr int IDC_FORMAT = 1042;
inline constexpr int IDC_DELETEFILE = 1043;
inline constexpr int IDC_PBA_ENABLE = 1044;
inline constexpr int IDC_LED_ON = 1045;
inline constexpr int IDC_ABORT = 1046;
inline constexpr int IDC_EXIST = 1047;
inline constexpr int IDC_LED_OFF = 1048;
inline constexpr int IDC_LED_BLINK = 1049;
inline constexpr int IDC_STARTQRV = 1050;
inline constexpr int IDC_START_NAVIGATION = 1051;
inline constexpr int IDC_PBA_DISABLE = 1052;
inline constexpr int IDC_STORE_FINGER = 1053;
inline constexpr int IDC_TERMINATE_NAVIGATION = 1054;
inline constexpr int IDC_START_TOUCH_NAVIGATION = 1055;
inline constexpr int IDC_DEL_FINGER = 1056;
inline constexpr int IDC_ESTIMATE = 1057;
inline constexpr int IDC_GET_FINGER = 1058;
inline constexpr int IDC_PBA_STATUS = 1059;
inline constexpr int IDC_LOGON_FINGER = 1060;
inline constexpr int IDC_UPDATE_FINGER = 1061;
inline constexpr int IDC_STORE_PW = 1062;
inline constexpr int IDC_LOGON_TEST = 1063;
inline constexpr int IDC_EN_TEMPLATE = 1064;
inline constexpr int IDC_GET_PW = 1065;
inline constexpr int IDC_DEL_PW = 1066;
inline constexpr int IDC_DIS_TEMPLATE = 1067;
inline constexpr int IDC_GET_DIS_TEMPLATE_NUM = 1068;
inline constexpr int IDC_LED_SELECT = 1069;
inline constexpr int IDC_LIST_PW = 1070;
inline constexpr int IDC_GET_FINGER_NUM = 1071;
inline constexpr int IDC_GET_FINGER_TEMPLATE_NUM = 1072;
inline constexpr int IDC_GET_PW_NUM = 1073;
inline constexpr int IDC_UPDATE_PW = 1074;
inline constexpr int IDC_SAVE_IMAGE = 1075;
inline constexpr int IDC_IS_LED_ENABLE = 1076;
inline constexpr int IDC_BLINK_PERIOD = 1077;
inline constexpr int IDC_BLINK_TIME = 1078;
inline constexpr int IDC_BLINK_PERIOD_LABEL = 1079;
inline constexpr int IDC_BLINK_TIME_LABEL = 1080;
inline constexpr int IDC_LEARNING = 1081;
inline constexpr int IDC_LED_ON_AFTER_BLINK = 1082;

// Attunement page: its own ids for the same functions
inline constexpr int IDC_L_ABORT = 1087;
// These ids run consecutively from 1087 to 1098. A further Attunement control could take 1099 and
// still stay clear of the About labels at 1200.
inline constexpr int IDC_L_IDENTIFY = 1088;
inline constexpr int IDC_L_GETIMAGE = 1089;
inline constexpr int IDC_L_GETIMAGE3 = 1090;
inline constexpr int IDC_L_ENROLL = 1091;
inline constexpr int IDC_L_START_NAVIGATION = 1092;
inline constexpr int IDC_L_START_TOUCH_NAVIGATION = 1093;
inline constexpr int IDC_L_TERMINATE_NAVIGATION = 1094;
inline constexpr int IDC_L_EXIST = 1095;
inline constexpr int IDC_L_STARTQRV = 1096;
inline constexpr int IDC_L_DELETEFILE = 1097;
inline constexpr int IDC_L_CLEAR = 1098;
