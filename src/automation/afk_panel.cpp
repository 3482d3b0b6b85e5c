#include "automation/afk_panel.h"

#include "automation/automation.h"
#include "shell/form_builders.h"
#include "shell/forms.h"

namespace automation {

namespace {

AfkPanel built;

} // namespace

AfkPanel& panel() {
    return built;
}

void buildPanel(Form& w) {
    AfkPanel& p = built;
    p.标签1 = label(&w, "标签1", 8, 8, 296, 24, "Kelvo求生自动挂机喊话软件");
    p.分组框1 = group(&w, "分组框1", 8, 40, 352, 156, "设置定位");
    QGroupBox* g = p.分组框1;
    p.标签2 =
        label(g, "标签2", 8, 12, 312, 24, "X数值从小到大即电脑桌面从左到右，Y从小到大即从上到下");
    p.标签21 = label(g, "标签21", 16, 45, 88, 20, "开始按钮定位：");
    p.测试_x = edit(g, "测试_x", 130, 45, 37, 20, "80");
    p.标签3 = label(g, "标签3", 112, 44, 16, 24, "X");
    p.测试_y = edit(g, "测试_y", 200, 45, 43, 20, "700");
    p.标签4 = label(g, "标签4", 184, 44, 16, 24, "Y");
    p.定位1 = button(g, "定位1", 257, 44, 71, 21, "定位测试", testStartPosition);
    p.标签5 = label(g, "标签5", 16, 84, 88, 24, "退出按钮定位：");
    p.测试_a = edit(g, "测试_a", 128, 84, 40, 24, "700");
    p.标签6 = label(g, "标签6", 112, 84, 8, 24, "X");
    p.测试_b = edit(g, "测试_b", 200, 84, 40, 24, "420");
    p.标签7 = label(g, "标签7", 184, 84, 16, 24, "Y");
    p.定位2 = button(g, "定位2", 256, 84, 72, 24, "定位测试", testExitPosition);
    p.标签8 = label(g, "标签8", 16, 116, 80, 24, "确定按钮定位：");
    p.qr_c = edit(g, "qr_c", 128, 116, 40, 24, "600");
    p.标签9 = label(g, "标签9", 112, 116, 8, 24, "X");
    p.qr_d = edit(g, "qr_d", 200, 116, 40, 24, "400");
    p.标签10 = label(g, "标签10", 184, 116, 16, 24, "Y");
    p.定位3 = button(g, "定位3", 256, 116, 72, 24, "定位测试", testConfirmPosition);
    // Lies below the group box's height: clipped, never seen, never ticked.
    p.点击_鼠标轨迹 = place(new QCheckBox(g), "点击_鼠标轨迹", 263, 229, 101, 24, "启用鼠标轨迹");
    p.编辑框1 = edit(&w, "编辑框1", 256, 104, 48, 16, "1.0");
    p.分组框2 = group(&w, "分组框2", 8, 216, 344, 128, "使用说明");
    p.标签11 =
        label(p.分组框2, "标签11", 8, 16, 328, 104,
              "自动挂机喊话教程：\r\n\r\n第一步：调试各个按钮的鼠标位置\r\n\r\n"
              "第二步：选择自己要播放的音乐，先双击播放再按暂停\r\n\r\n第三步：点击按钮 启动软件");
    p.标签11->setWordWrap(true);
    fitToText(p.标签11);
    p.启动 = button(&w, "启动", 32, 352, 96, 24, "启动软件", runAfkScript);
    p.时钟2 = new FormTimer(&w, "时钟2");
    p.时钟3 = new FormTimer(&w, "时钟3");
}

} // namespace automation
