<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>TForm1</name>
    <message>
        <source>请选择合适的触摸芯片!</source>
        <translation>Select the matching touch chip!</translation>
    </message>
    <message>
        <source>触摸芯片连接线松动!</source>
        <translation>Touch chip wiring is loose!</translation>
    </message>
    <message>
        <source>图值差键按摸触</source>
        <translation>Touch key delta</translation>
    </message>
    <message>
        <source>自动计算触摸门槛值</source>
        <translation>Auto touch thresholds</translation>
    </message>
    <message>
        <source>设置触摸门槛值</source>
        <translation>Set touch thresholds</translation>
    </message>
    <message>
        <source>无法写入文件:
%1
%2</source>
        <translation>Cannot write file:
%1
%2</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>This is a folder</translation>
    </message>
    <message>
        <source>无法读取文件:
%1
%2</source>
        <translation>Cannot read file:
%1
%2</translation>
    </message>
    <message>
        <source>按键差值图</source>
        <translation>Key delta</translation>
    </message>
    <message>
        <source>释放值</source>
        <translation>Release</translation>
    </message>
    <message>
        <source>按键阀值</source>
        <translation>Touch</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Highest</translation>
    </message>
    <message>
        <source>实时值</source>
        <translation>Live</translation>
    </message>
    <message>
        <source>芯片型号</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>工作电压</source>
        <translation>Supply</translation>
    </message>
    <message>
        <source>外部电压</source>
        <translation>External</translation>
    </message>
    <message>
        <source>器件地址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>全局灵敏度</source>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>工作频率</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>按键模式</source>
        <translation>Key mode</translation>
    </message>
    <message>
        <source>单键模式</source>
        <translation>Single key</translation>
    </message>
    <message>
        <source>多键模式</source>
        <translation>Multi-key</translation>
    </message>
    <message>
        <source>自定义名</source>
        <translation>Names</translation>
    </message>
    <message>
        <source>阀值设定</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>TP使能</source>
        <translation>TP enable</translation>
    </message>
    <message>
        <source>GPIO使能</source>
        <translation>GPIO enable</translation>
    </message>
    <message>
        <source>输入/输出</source>
        <translation>In/Out</translation>
    </message>
    <message>
        <source>GPIO状态</source>
        <translation>GPIO level</translation>
    </message>
    <message>
        <source>触摸按键校正</source>
        <translation>Calibrate keys</translation>
    </message>
    <message>
        <source>查看实时值</source>
        <translation>Live values</translation>
    </message>
    <message>
        <source>配置寄存器</source>
        <translation>Registers</translation>
    </message>
    <message>
        <source>导入项目文件</source>
        <translation>Import project</translation>
    </message>
    <message>
        <source>生成程序文件</source>
        <translation>Generate C file</translation>
    </message>
    <message>
        <source>PAD寄生电容</source>
        <translation>Pad capacitance</translation>
    </message>
    <message>
        <source>保存项目配置</source>
        <translation>Save project</translation>
    </message>
</context>
<context>
    <name>TForm2</name>
    <message>
        <source>工作模式寄存器(MCON)         21H</source>
        <translation>21H  Work mode (MCON)</translation>
    </message>
    <message>
        <source>基线更新寄存器(BUR)            22H</source>
        <translation>22H  Baseline update (BUR)</translation>
    </message>
    <message>
        <source>接近感应寄存器(SENSE_CON)  25H</source>
        <translation>25H  Proximity (SENSE_CON)</translation>
    </message>
    <message>
        <source>感应灵敏度寄存器(SENSE_S)   26H</source>
        <translation>26H  Sensitivity (SENSE_S)</translation>
    </message>
    <message>
        <source>K07灵敏度寄存器(GSR_K07)    27H</source>
        <translation>27H  K07 sensitivity (GSR_K07)</translation>
    </message>
    <message>
        <source>K17灵敏度寄存器(GSR_K17)    28H </source>
        <translation>28H  K17 sensitivity (GSR_K17)</translation>
    </message>
    <message>
        <source>参考更新寄存器(REF_UTH)     29H </source>
        <translation>29H  Reference update (REF_UTH)</translation>
    </message>
    <message>
        <source>按键编码寄存器(ALLK_VALUE)  32H</source>
        <translation>32H  Key code (ALLK_VALUE)</translation>
    </message>
    <message>
        <source>感应按键寄存器(SENSE)          33H</source>
        <translation>33H  Sensed keys (SENSE)</translation>
    </message>
    <message>
        <source>工作模式寄存器(MCON)         20H</source>
        <translation>20H  Work mode (MCON)</translation>
    </message>
    <message>
        <source>状态寄存器(LEDS)                 22H</source>
        <translation>22H  Status (LEDS)</translation>
    </message>
    <message>
        <source>高工作模式寄存器(MCONH)    23H</source>
        <translation>23H  Work mode high (MCONH)</translation>
    </message>
    <message>
        <source>数字滤波控制寄存器(DFR0)    24H</source>
        <translation>24H  Digital filter 0 (DFR0)</translation>
    </message>
    <message>
        <source>数字滤波控制寄存器(DFR1)    25H</source>
        <translation>25H  Digital filter 1 (DFR1)</translation>
    </message>
    <message>
        <source>数字SMIT寄存器(DSMIT)       26H </source>
        <translation>26H  Digital Schmitt (DSMIT)</translation>
    </message>
    <message>
        <source>参考更新寄存器(REF_UTH)     27H </source>
        <translation>27H  Reference update (REF_UTH)</translation>
    </message>
    <message>
        <source>K0按键直通寄存器(KEYVALUEDA0)32H</source>
        <translation>32H  K0 direct out (KEYVALUEDA0)</translation>
    </message>
    <message>
        <source>K1按键直通寄存器(KEYVALUEDA1)33H</source>
        <translation>33H  K1 direct out (KEYVALUEDA1)</translation>
    </message>
    <message>
        <source>接近感应寄存器(SENSE_CON)  25H </source>
        <translation>25H  Proximity (SENSE_CON)</translation>
    </message>
    <message>
        <source>感应灵敏度寄存器(SENSE_S)   26H </source>
        <translation>26H  Sensitivity (SENSE_S)</translation>
    </message>
    <message>
        <source>感应键阀值寄存器(KEY_ATH)  2AH </source>
        <translation>2AH  Key threshold (KEY_ATH)</translation>
    </message>
    <message>
        <source>数字灵敏度寄存器(DSMIT)     2BH </source>
        <translation>2BH  Digital sensitivity (DSMIT)</translation>
    </message>
    <message>
        <source>工作模式寄存器H(MCONH)     2CH </source>
        <translation>2CH  Work mode high (MCONH)</translation>
    </message>
    <message>
        <source>滤波寄存器1(FILTER1)           2DH  </source>
        <translation>2DH  Filter 1 (FILTER1)</translation>
    </message>
    <message>
        <source>K0按键键值寄存器(K0_VALUE) 30H </source>
        <translation>30H  K0 key value (K0_VALUE)</translation>
    </message>
    <message>
        <source>K1按键键值寄存器(K1_VALUE) 31H </source>
        <translation>31H  K1 key value (K1_VALUE)</translation>
    </message>
    <message>
        <source>K0按键直通寄存器(K0_VDA)    34H</source>
        <translation>34H  K0 direct output (K0_VDA)</translation>
    </message>
    <message>
        <source>K1按键直通寄存器(K1_VDA)    35H</source>
        <translation>35H  K1 direct output (K1_VDA)</translation>
    </message>
    <message>
        <source>全部按键编码直通寄存器         36H</source>
        <translation>36H  Key code direct output</translation>
    </message>
    <message>
        <source>感应按键寄存器(SENSE)          37H</source>
        <translation>37H  Sensed keys (SENSE)</translation>
    </message>
    <message>
        <source>系统控制寄存器(SYSCON)       3AH</source>
        <translation>3AH  System control (SYSCON)</translation>
    </message>
    <message>
        <source>Quor Touch 寄存器配置</source>
        <translation>Quor Touch register configuration</translation>
    </message>
    <message>
        <source>读触摸芯片寄存器</source>
        <translation>Read chip registers</translation>
    </message>
    <message>
        <source>脱机配置</source>
        <translation>Offline configuration</translation>
    </message>
    <message>
        <source>保存实时值</source>
        <translation>Save live values</translation>
    </message>
    <message>
        <source>查看保存值</source>
        <translation>View saved values</translation>
    </message>
    <message>
        <source>清除保存值</source>
        <translation>Clear saved values</translation>
    </message>
</context>
<context>
    <name>TForm3</name>
    <message>
        <source>触摸芯片实时值显示</source>
        <translation>Touch chip live values</translation>
    </message>
    <message>
        <source>正在保存数据...</source>
        <translation>Saving data...</translation>
    </message>
    <message>
        <source>无法写入文件:
%1
%2</source>
        <translation>Cannot write file:
%1
%2</translation>
    </message>
    <message>
        <source>正在导入数据...</source>
        <translation>Importing data...</translation>
    </message>
    <message>
        <source>无法读取文件:
%1
%2</source>
        <translation>Cannot read file:
%1
%2</translation>
    </message>
    <message>
        <source>Quor Touch实时波形</source>
        <translation>Quor Touch real-time waveforms</translation>
    </message>
    <message>
        <source>触摸通道选择</source>
        <translation>Touch channels</translation>
    </message>
    <message>
        <source>清除显示</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>暂停显示</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>保存数据</source>
        <translation>Save data</translation>
    </message>
    <message>
        <source>导入数据</source>
        <translation>Import data</translation>
    </message>
</context>
</TS>
