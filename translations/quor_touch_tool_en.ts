<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>CommandLine</name>
    <message>
        <source>export-csv 需要两个参数：输入文件和输出文件（- 为标准输出）</source>
        <translation>export-csv needs two arguments: the input file and the output file (- for standard output)</translation>
    </message>
    <message>
        <source>把波形数据文件导出为 CSV（OUT 为 - 时写到标准输出）</source>
        <translation>Export a waveform data file as CSV (OUT - writes to standard output)</translation>
    </message>
    <message>
        <source>计算每个通道的噪声、信号和信噪比（CSV）</source>
        <translation>Noise, signal and SNR per channel (CSV)</translation>
    </message>
    <message>
        <source>命令：</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>型号：</source>
        <translation>Models:</translation>
    </message>
    <message>
        <source>未知命令 %1</source>
        <translation>unknown command %1</translation>
    </message>
    <message>
        <source>触摸芯片调试工具（Quor Touch Tool V2.0）</source>
        <translation>Touch chip tuning tool (Quor Touch Tool V2.0)</translation>
    </message>
    <message>
        <source>不接真实套件，使用虚拟套件；后面可跟芯片型号（默认 QuorK3A），例如 --virtual-kit QuorR5B</source>
        <translation>Use the virtual kit instead of a real one; may be followed by a chip model (default QuorK3A), e.g. --virtual-kit QuorR5B</translation>
    </message>
    <message>
        <source>虚拟套件每秒发送的报告数（默认 100，最多 10000）</source>
        <translation>Reports per second of the virtual kit (default 100, at most 10000)</translation>
    </message>
    <message>
        <source>界面语言：en 或 zh</source>
        <translation>Language of the windows and messages: en or zh</translation>
    </message>
    <message>
        <source>只连接此序列号的套件</source>
        <translation>Connect only to the kit with this serial number</translation>
    </message>
    <message>
        <source>虚拟套件的面板描述文件（JSON）：各键的空闲值、噪声、信号、焊盘电容、耦合、故障和按键时间表</source>
        <translation>Board file (JSON) of the virtual kit&apos;s panel: each key&apos;s idle value, noise, signal, pad capacitance, coupling, fault, and when keys are pressed</translation>
    </message>
    <message>
        <source>未知选项 %1</source>
        <translation>unknown option %1</translation>
    </message>
    <message>
        <source>多余的参数 %1</source>
        <translation>unexpected argument %1</translation>
    </message>
    <message>
        <source>--rate 的值 &quot;%1&quot; 无效：应为大于 0、不超过 %2 的每秒报告数</source>
        <translation>invalid value &quot;%1&quot; for --rate: expected reports per second above 0 and at most %2</translation>
    </message>
    <message>
        <source>--lang 的值 &quot;%1&quot; 无效：应为 en 或 zh</source>
        <translation>invalid value &quot;%1&quot; for --lang: expected en or zh</translation>
    </message>
    <message>
        <source>--serial 需要一个序列号</source>
        <translation>--serial needs a serial number</translation>
    </message>
    <message>
        <source>--virtual-board 只能与 --virtual-kit 一起使用</source>
        <translation>--virtual-board needs --virtual-kit</translation>
    </message>
    <message>
        <source>--virtual-board 需要一个文件</source>
        <translation>--virtual-board needs a file</translation>
    </message>
    <message>
        <source>需要 --output 指定输出文件</source>
        <translation>--output with the output file is needed</translation>
    </message>
    <message>
        <source>项目文件 %1 格式不对：没有灵敏度数组行或寄存器数据行</source>
        <translation>project file %1 is malformed: no sensitivity array line or register data line</translation>
    </message>
    <message>
        <source>项目文件 %1 格式不对：第 %2 行的数值不是两位十六进制数</source>
        <translation>project file %1 is malformed: a value on line %2 is not two hex digits</translation>
    </message>
    <message>
        <source>需要 --model、--project 或两者</source>
        <translation>--model, --project or both are needed</translation>
    </message>
    <message>
        <source>不开窗口生成程序文件（.c）：只给 --model 时用该型号；只给 --project 时把文件导入启动时的型号；两者都给时先选型号再导入</source>
        <translation>Generate the program file (.c) without a window: --model alone uses that model; --project alone imports the file into the model the program starts with; both choose the model, then import</translation>
    </message>
    <message>
        <source>  每个命令的选项：%1 &lt;命令&gt; --help</source>
        <translation>  Options of a command: %1 &lt;command&gt; --help</translation>
    </message>
    <message>
        <source>未知芯片型号 &quot;%1&quot;（可用的型号：%2）</source>
        <translation>unknown chip model &quot;%1&quot; (models: %2)</translation>
    </message>
    <message>
        <source>先在型号列表中选择此芯片型号（型号见下）</source>
        <translation>Choose this chip model in the model list first (models below)</translation>
    </message>
    <message>
        <source>导入此项目文件或程序文件，与窗口的“导入项目文件”相同</source>
        <translation>Import this project file or program file, as the window&apos;s &quot;Import project&quot; does</translation>
    </message>
    <message>
        <source>要写入的程序文件（必需）</source>
        <translation>The program file to write (required)</translation>
    </message>
    <message>
        <source>写可编译的 C99 程序文件（编译时需定义七个引脚操作，如 -DQUOR_SDA_HIGH=...）</source>
        <translation>Write the compilable C99 program file (the build defines the seven pin operations, e.g. -DQUOR_SDA_HIGH=...)</translation>
    </message>
    <message>
        <source>波形数据文件</source>
        <translation>The waveform data file</translation>
    </message>
    <message>
        <source>要写入的 CSV 文件；- 为标准输出</source>
        <translation>The CSV file to write; - for standard output</translation>
    </message>
    <message>
        <source>未触摸时的样本范围，从 1 起计数，含两端（与 export-csv 的编号相同）</source>
        <translation>The samples without a touch, an inclusive range counted from 1 (as export-csv numbers them)</translation>
    </message>
    <message>
        <source>触摸时的样本范围，计数同上</source>
        <translation>The samples with a touch, counted the same way</translation>
    </message>
    <message>
        <source>合格的最低信噪比（默认 5）</source>
        <translation>Minimum SNR that passes (default 5)</translation>
    </message>
    <message>
        <source>本次输出的语言（不保存）</source>
        <translation>Language of this run&apos;s messages (not kept)</translation>
    </message>
    <message>
        <source>显示此帮助</source>
        <translation>Show this help</translation>
    </message>
    <message>
        <source>用法：</source>
        <translation>Usage:</translation>
    </message>
    <message>
        <source>选项：</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>这是一个文件夹</source>
        <translation>it is a folder</translation>
    </message>
    <message>
        <source>这不是普通文件（是设备或管道）</source>
        <translation>not a regular file (a device or a pipe)</translation>
    </message>
    <message>
        <source>无法打开 &quot;%1&quot;：%2</source>
        <translation>cannot open &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法读取 &quot;%1&quot;：%2</source>
        <translation>cannot read &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 就是输入文件</source>
        <translation>&quot;%1&quot; is the input file</translation>
    </message>
    <message>
        <source>无法写入 &quot;%1&quot;：%2</source>
        <translation>cannot write &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>无法写入标准输出</source>
        <translation>cannot write to standard output</translation>
    </message>
    <message>
        <source>%1 需要一个范围 A:B</source>
        <translation>%1 needs a range A:B</translation>
    </message>
    <message>
        <source>--min-snr 需要一个不小于 0 的数</source>
        <translation>--min-snr needs a number of 0 or more</translation>
    </message>
    <message>
        <source>需要 FILE、--idle 和 --touch</source>
        <translation>FILE, --idle and --touch are required</translation>
    </message>
    <message>
        <source>%1 的范围 %2 为空或在样本 1 之前开始</source>
        <translation>the %1 range %2 is empty or starts before sample 1</translation>
    </message>
    <message>
        <source>%1 的范围 %2 超出了文件，文件只有 %3 个样本</source>
        <translation>the %1 range %2 reaches outside the file, which has %3 samples</translation>
    </message>
    <message>
        <source>已跳过 %1 行不符合波形数据格式的内容</source>
        <translation>skipped %1 line(s) outside the waveform data format</translation>
    </message>
    <message>
        <source>需要 --project 指定项目文件</source>
        <translation>--project with the project file is needed</translation>
    </message>
    <message>
        <source>需要 --limits 或 --learn 之一（不能两者都给）</source>
        <translation>either --limits or --learn is needed (not both)</translation>
    </message>
    <message>
        <source>--csv 和 --junit 只用于 --limits 检查</source>
        <translation>--csv and --junit are for a check against --limits only</translation>
    </message>
    <message>
        <source>--tolerance 只用于 --learn</source>
        <translation>--tolerance is for --learn only</translation>
    </message>
    <message>
        <source>--csv 和 --junit 需要文件名</source>
        <translation>--csv and --junit need a file name</translation>
    </message>
    <message>
        <source>--seconds 的值 &quot;%1&quot; 无效：应为大于 0、不超过 %2 的秒数</source>
        <translation>invalid value &quot;%1&quot; for --seconds: expected seconds above 0 and at most %2</translation>
    </message>
    <message>
        <source>--tolerance 的值 &quot;%1&quot; 无效：应为 0 到 %2 的百分数</source>
        <translation>invalid value &quot;%1&quot; for --tolerance: expected a percentage from 0 to %2</translation>
    </message>
    <message>
        <source>--rate 只用于 --virtual-kit</source>
        <translation>--rate is for --virtual-kit only</translation>
    </message>
    <message>
        <source>检查中套件断开了</source>
        <translation>the kit was disconnected during the check</translation>
    </message>
    <message>
        <source>套件 %1 秒内没有应答</source>
        <translation>the kit did not answer within %1 seconds</translation>
    </message>
    <message>
        <source>无法写入 %1：%2</source>
        <translation>cannot write %1: %2</translation>
    </message>
    <message>
        <source>无法读取限值文件 %1：%2</source>
        <translation>cannot read the limits file %1: %2</translation>
    </message>
    <message>
        <source>限值文件 %1 有错：%2</source>
        <translation>the limits file %1 is wrong: %2</translation>
    </message>
    <message>
        <source>没有找到套件</source>
        <translation>no kit found</translation>
    </message>
    <message>
        <source>没有找到序列号为 %1 的套件</source>
        <translation>no kit with serial number %1 found</translation>
    </message>
    <message>
        <source>限值文件 %1 是 %2 的，项目是 %3 的</source>
        <translation>the limits file %1 is for %2, the project is for %3</translation>
    </message>
    <message>
        <source>限值文件 %1 缺少已启用的按键 %2</source>
        <translation>the limits file %1 has no limits for the enabled keys %2</translation>
    </message>
    <message>
        <source>芯片没有确认项目的型号 %1：%2</source>
        <translation>the chip did not confirm the project&apos;s model %1: %2</translation>
    </message>
    <message>
        <source>记录时间内没有收到键值</source>
        <translation>no key values came during the recording</translation>
    </message>
    <message>
        <source>无人触摸时按键 %1 报告了触摸：不从此板学习</source>
        <translation>keys %1 reported a touch with nobody touching: no limits learnt from this board</translation>
    </message>
    <message>
        <source>已把 %1 个按键的限值写入 %2</source>
        <translation>limits of %1 keys written to %2</translation>
    </message>
    <message>
        <source>导入此项目文件或程序文件并写入芯片，与窗口的“导入项目文件”相同</source>
        <translation>import this project or program file and write it to the chip, as the window&apos;s &quot;导入项目文件&quot; does</translation>
    </message>
    <message>
        <source>按此限值文件（JSON）检查电路板</source>
        <translation>check the board against this limits file (JSON)</translation>
    </message>
    <message>
        <source>从这块好板学习限值，写入此文件</source>
        <translation>learn limits from this good board and write them to this file</translation>
    </message>
    <message>
        <source>无人触摸时记录键值的秒数（默认 3，可为小数）</source>
        <translation>seconds of key values recorded with nobody touching (default 3, fractions allowed)</translation>
    </message>
    <message>
        <source>学习时 PAD 电容的允许偏差，百分数（默认 15）</source>
        <translation>allowed deviation of the pad capacitance when learning, in percent (default 15)</translation>
    </message>
    <message>
        <source>把每个按键每项检查的结果写成 CSV</source>
        <translation>write the result of every check of every key as CSV</translation>
    </message>
    <message>
        <source>把结果写成 JUnit XML</source>
        <translation>write the results as JUnit XML</translation>
    </message>
    <message>
        <source>只使用此序列号的套件</source>
        <translation>use only the kit with this serial number</translation>
    </message>
    <message>
        <source>不接真实套件，使用虚拟套件（无人触摸）；可跟芯片型号</source>
        <translation>use the virtual kit (nobody touching) instead of a real one; a chip model may follow</translation>
    </message>
    <message>
        <source>虚拟套件每秒发送的报告数（默认 100）</source>
        <translation>reports per second of the virtual kit (default 100)</translation>
    </message>
    <message>
        <source>不开窗口检查装好的电路板：导入项目写入芯片，记录无人触摸时的键值并测量 PAD 电容，与限值比较；退出码 0 合格、1 不合格或无法测量、2 参数或文件错误、3 没有套件</source>
        <translation>check a built board without windows: import the project into the chip, record the key values with nobody touching and measure the pad capacitance, compare with the limits; exit code 0 pass, 1 fail or not measurable, 2 bad arguments or files, 3 no kit</translation>
    </message>
    <message>
        <source>从键值记录中找出各次按键，给出每个按键的基线、噪声、信号、信噪比、误触、耦合和建议门槛值（CSV）</source>
        <translation>Find the presses in a key-value recording and give each key&apos;s baseline, noise, signal, SNR, false touches, coupling and suggested threshold (CSV)</translation>
    </message>
    <message>
        <source>键值记录文件（“录制键值”写的 CSV）：先空闲一段时间，再逐个按键</source>
        <translation>A key-value recording (the CSV that &quot;Record key values&quot; writes): some idle time, then the keys pressed one at a time</translation>
    </message>
    <message>
        <source>空闲时段，以记录的 time_s 秒计，含两端（默认：第一次按键之前的部分）</source>
        <translation>The idle span in seconds of the recording&apos;s time_s, inclusive (default: the part before the first press)</translation>
    </message>
    <message>
        <source>把 CSV 写入此文件，而不是标准输出</source>
        <translation>Write the CSV to this file instead of standard output</translation>
    </message>
    <message>
        <source>--idle 需要一个以秒计的时段 A:B（A 不大于 B）</source>
        <translation>--idle needs a span A:B in seconds (A not above B)</translation>
    </message>
    <message>
        <source>--output 需要一个文件</source>
        <translation>--output needs a file</translation>
    </message>
    <message>
        <source>需要 RECORDING</source>
        <translation>RECORDING is required</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 是空文件</source>
        <translation>&quot;%1&quot; is empty</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 不是键值记录文件</source>
        <translation>&quot;%1&quot; is not a key-value recording</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 在 --idle 的时段 %2 秒内没有记录行</source>
        <translation>&quot;%1&quot; has no rows in the --idle span of %2 seconds</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 在第一次按键之前没有空闲时段（可用 --idle 指定）</source>
        <translation>&quot;%1&quot; has no idle span before the first press (--idle names one)</translation>
    </message>
    <message>
        <source>&quot;%1&quot; 中找不到按键</source>
        <translation>&quot;%1&quot; holds no key press</translation>
    </message>
    <message>
        <source>已跳过 %1 行缺少数值或格式不对的行</source>
        <translation>skipped %1 row(s) with a missing value or a malformed line</translation>
    </message>
    <message>
        <source>虚拟套件的电路板文件（JSON：各按键的数值、噪声、PAD 电容和故障）</source>
        <translation>the virtual kit&apos;s board file (JSON: each key&apos;s values, noise, pad capacitance and faults)</translation>
    </message>
    <message>
        <source>无法识别的参数 %1</source>
        <translation>unrecognised argument %1</translation>
    </message>
    <message>
        <source>recover 需要一个波形记录文件和 --output FILE</source>
        <translation>recover needs a recording journal and --output FILE</translation>
    </message>
    <message>
        <source>输出文件不能是波形记录本身</source>
        <translation>the output file cannot be the journal itself</translation>
    </message>
    <message>
        <source>设置文件 %1 无法写入：%2</source>
        <translation>cannot write the set-up file %1: %2</translation>
    </message>
    <message>
        <source>已恢复 %1 行，其中 %2 个波形样本，写入 %3</source>
        <translation>recovered %1 lines, %2 of them waveform samples, into %3</translation>
    </message>
    <message>
        <source>波形记录文件（.qtj，录制时写在 ~/.local/share/quor-touch-tool/recordings/）</source>
        <translation>The recording journal (.qtj, written while recording to ~/.local/share/quor-touch-tool/recordings/)</translation>
    </message>
    <message>
        <source>要写入的波形数据文件；设置文件写在旁边（同名 .json）</source>
        <translation>The waveform data file to write; its set-up file goes beside it (same name, .json)</translation>
    </message>
    <message>
        <source>从程序异常结束时留下的波形记录写出波形数据文件，与“保存数据”写的相同</source>
        <translation>Write the waveform data file from the journal a run that did not end normally left behind, as &quot;Save data&quot; would have written it</translation>
    </message>
</context>
<context>
    <name>KeyChartImageButton</name>
    <message>
        <source>保存图像</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>将按键图表保存为 PNG 图像</source>
        <translation>Save the key chart as a PNG image</translation>
    </message>
    <message>
        <source>已保存按键图表图像：%1</source>
        <translation>Key chart image saved: %1</translation>
    </message>
</context>
<context>
    <name>KeyChartNotes</name>
    <message>
        <source>实时波形窗口打开中：套件发送波形数据，按键值暂停刷新</source>
        <translation>Live waveform window open: the kit is sending waveform data, key values are not refreshed</translation>
    </message>
</context>
<context>
    <name>KeyValueRecorder</name>
    <message>
        <source>录制键值</source>
        <translation>Record key values</translation>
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
        <source>录制已停止: 写入失败
%1
%2
已写入的 %3 行保留在文件中</source>
        <translation>Recording stopped: write failed
%1
%2
The %3 rows written are kept in the file</translation>
    </message>
    <message>
        <source>● 停止录制</source>
        <translation>● Stop recording</translation>
    </message>
</context>
<context>
    <name>KitChooserDialog</name>
    <message>
        <source>无序列号的套件 %1</source>
        <translation>Kit without serial number %1</translation>
    </message>
    <message>
        <source>找到多个套件，请按序列号选择一个：</source>
        <translation>Several kits found; choose one by serial number:</translation>
    </message>
</context>
<context>
    <name>KitLink</name>
    <message>
        <source>找到了 QUOR-KIT，但当前用户没有权限打开它的设备节点 %1。

请安装 quor-touch-tool 软件包（或它带的 udev 规则，让登录的用户可以访问该套件），然后拔下 QUOR-KIT 再重新插上。</source>
        <translation>A QUOR-KIT was found, but this user may not open its device node %1.

Install the quor-touch-tool package (or its udev rule, which gives the logged-in user access to the kit), then unplug the QUOR-KIT and plug it in again.</translation>
    </message>
    <message>
        <source>命令行要求只连接序列号为 %1 的 QUOR-KIT，但没有找到它。

插上这个套件后会自动连接。</source>
        <translation>The command line asks to connect only to the QUOR-KIT with serial number %1, but it was not found.

It will be connected as soon as it is plugged in.</translation>
    </message>
    <message>
        <source>(无序列号)</source>
        <translation>(no serial number)</translation>
    </message>
    <message>
        <source>

其他序列号的套件没有连接：%1</source>
        <translation>

Kits with other serial numbers were not connected: %1</translation>
    </message>
</context>
<context>
    <name>LanguageSwitch</name>
    <message>
        <source>窗口的语言，下次启动程序时生效</source>
        <translation>Language of the windows; a change takes effect the next time the program starts</translation>
    </message>
    <message>
        <source>语言:</source>
        <translation>Language:</translation>
    </message>
    <message>
        <source>中文</source>
        <translation>Chinese</translation>
    </message>
    <message>
        <source>语言已设为%1，下次启动程序时生效</source>
        <translation>Language set to %1; it takes effect the next time the program starts</translation>
    </message>
</context>
<context>
    <name>PauseMark</name>
    <message>
        <source>已暂停</source>
        <translation>Paused</translation>
    </message>
</context>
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
        <translation>Live waveforms</translation>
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
        <translation>Generate
program file</translation>
    </message>
    <message>
        <source>PAD寄生电容</source>
        <translation>Pad capacitance</translation>
    </message>
    <message>
        <source>保存项目配置</source>
        <translation>Save project</translation>
    </message>
    <message>
        <source>界面处理不及，已丢弃 %1 个套件报告</source>
        <translation>The windows fell behind: %1 kit reports dropped</translation>
    </message>
    <message>
        <source>4MHZ</source>
        <translation>4MHz</translation>
    </message>
    <message>
        <source>1MHZ</source>
        <translation>1MHz</translation>
    </message>
    <message>
        <source>%1 个门槛值</source>
        <translation>%1 thresholds</translation>
    </message>
    <message>
        <source>%1 个寄存器值</source>
        <translation>%1 register values</translation>
    </message>
    <message>
        <source>型号 %1</source>
        <translation>model %1</translation>
    </message>
    <message>
        <source>器件地址 %1</source>
        <translation>address %1</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
    <message>
        <source>已写入项目文件 %1（此型号没有项目内容，文件为空）</source>
        <translation>Project file written: %1 (empty: this model has no project lines)</translation>
    </message>
    <message>
        <source>已写入项目文件 %1</source>
        <translation>Project file written: %1</translation>
    </message>
    <message>
        <source>已写入可编译的 C99 程序文件 %1</source>
        <translation>Compilable C99 program file written: %1</translation>
    </message>
    <message>
        <source>已写入程序文件 %1</source>
        <translation>Program file written: %1</translation>
    </message>
    <message>
        <source>%1 中没有可导入的配置行，什么也没有载入</source>
        <translation>Nothing imported: %1 holds no configuration line the import reads</translation>
    </message>
    <message>
        <source>已从 %1 导入：%2</source>
        <translation>Imported from %1: %2</translation>
    </message>
    <message>
        <source>未能写入 %1：%2</source>
        <translation>Could not write %1: %2</translation>
    </message>
    <message>
        <source>未能读取 %1：%2</source>
        <translation>Could not read %1: %2</translation>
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
        <translation>26H  Sensing sensitivity (SENSE_S)</translation>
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
        <translation>32H  K0 direct output (KEYVALUEDA0)</translation>
    </message>
    <message>
        <source>K1按键直通寄存器(KEYVALUEDA1)33H</source>
        <translation>33H  K1 direct output (KEYVALUEDA1)</translation>
    </message>
    <message>
        <source>接近感应寄存器(SENSE_CON)  25H </source>
        <translation>25H  Proximity (SENSE_CON)</translation>
    </message>
    <message>
        <source>感应灵敏度寄存器(SENSE_S)   26H </source>
        <translation>26H  Sensing sensitivity (SENSE_S)</translation>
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
        <translation>Quor Touch registers</translation>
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
        <translation>Touch chip live waveforms</translation>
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
        <translation>Quor Touch live waveforms</translation>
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
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>磁盘空间不足，已丢弃 %1 个波形报告</source>
        <translation>Not enough disk space: %1 waveform reports dropped</translation>
    </message>
    <message>
        <source>磁盘空间不足，波形曲线已停止增长：
%1
曲线上已有的点仍可查看。</source>
        <translation>Not enough disk space; the waveform lines have stopped growing:
%1
The points already on the lines can still be viewed.</translation>
    </message>
    <message>
        <source>磁盘空间不足，记录已停止增长：内存中的记录已满，新的波形报告被丢弃（已丢弃 %1 个，窗口底部显示最新的数目）。
%2
已记录的数据仍可查看和保存。</source>
        <translation>Not enough disk space; the recording has stopped growing: the recording held in memory is full and new waveform reports are dropped (%1 so far; the bottom of the window shows the latest count).
%2
What has been recorded can still be viewed and saved.</translation>
    </message>
    <message>
        <source>磁盘空间不足，记录无法再写入磁盘上的记录文件：
%1
记录在内存中继续，最多还能记录 %2 个波形报告，之后的报告将被丢弃。已记录的数据仍可查看和保存。</source>
        <translation>Not enough disk space; the recording can no longer be written to its journal on disk:
%1
The recording goes on in memory for at most %2 more waveform reports; reports after those will be dropped. What has been recorded can still be viewed and saved.</translation>
    </message>
    <message>
        <source>数据未保存到 %1</source>
        <translation>Data not saved to %1</translation>
    </message>
    <message>
        <source>已保存 %1 行波形数据到 %2</source>
        <translation>Saved %1 lines of waveform data to %2</translation>
    </message>
    <message>
        <source>已保存 %1 行波形数据到 %2；%3</source>
        <translation>Saved %1 lines of waveform data to %2; %3</translation>
    </message>
    <message>
        <source>未从 %1 导入任何数据：%2</source>
        <translation>Nothing imported from %1: %2</translation>
    </message>
    <message>
        <source>导入已取消：已从 %1 导入 %2 行数据，跳过 %3 行</source>
        <translation>Import cancelled: %2 data lines imported from %1, %3 lines skipped</translation>
    </message>
    <message>
        <source>已导入 %1：%2 行数据，跳过 %3 行</source>
        <translation>Imported %1: %2 data lines, %3 lines skipped</translation>
    </message>
    <message>
        <source>导入已取消，显示保持不变</source>
        <translation>Import cancelled; the display is unchanged</translation>
    </message>
    <message>
        <source>未从 %1 导入任何数据：其中没有波形数据行（跳过 %2 行），显示保持不变</source>
        <translation>Nothing imported from %1: it holds no waveform data lines (%2 lines skipped); the display is unchanged</translation>
    </message>
    <message>
        <source>已回到实时显示，导入的数据已移除</source>
        <translation>Back to live data; the imported data were removed</translation>
    </message>
</context>
<context>
    <name>TouchMarginsWindow</name>
    <message>
        <source>建议阀值 %1</source>
        <translation>Suggested threshold %1</translation>
    </message>
    <message>
        <source>间隙内没有整数阀值</source>
        <translation>No whole threshold step fits in the gap</translation>
    </message>
    <message>
        <source>触摸值与未触摸值重叠,没有能区分它们的阀值</source>
        <translation>Touched and untouched values overlap: no threshold separates them</translation>
    </message>
    <message>
        <source>数据不足</source>
        <translation>Not enough data</translation>
    </message>
    <message>
        <source>触摸余量</source>
        <translation>Touch margins</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>阀值</source>
        <translation>Threshold</translation>
    </message>
    <message>
        <source>标记</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>最低触摸值</source>
        <translation>Lowest touched</translation>
    </message>
    <message>
        <source>最高未触摸值</source>
        <translation>Highest untouched</translation>
    </message>
    <message>
        <source>检测余量</source>
        <translation>Detection margin</translation>
    </message>
    <message>
        <source>误触余量</source>
        <translation>False-detection margin</translation>
    </message>
    <message>
        <source>建议</source>
        <translation>Suggestion</translation>
    </message>
    <message>
        <source>实时重新开始</source>
        <translation>Restart live</translation>
    </message>
    <message>
        <source>载入录制文件</source>
        <translation>Load recording</translation>
    </message>
    <message>
        <source>全部应用建议</source>
        <translation>Apply all suggestions</translation>
    </message>
    <message>
        <source>无法读取录制文件:
%1
%2</source>
        <translation>Cannot read the recording:
%1
%2</translation>
    </message>
    <message>
        <source>来源: 录制文件 %1 (%2 个报告)</source>
        <translation>Source: recording %1 (%2 reports)</translation>
    </message>
    <message>
        <source>来源: 实时键值 (%1 个报告)</source>
        <translation>Source: live key values (%1 reports)</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>按键按下时稳定部分的最低值（不计手指按下和松开的过渡）</source>
        <translation>Lowest value of the steady part of the key&apos;s presses (the finger&apos;s rise and fall are left out)</translation>
    </message>
    <message>
        <source>按键未触摸时稳定部分的最高值（不计手指按下和松开的过渡）</source>
        <translation>Highest value of the steady part while the key is untouched (the finger&apos;s rise and fall are left out)</translation>
    </message>
</context>
<context>
    <name>TuningGuideWindow</name>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>%1 不在所选的按键中，未计入</source>
        <translation>%1 is not one of the chosen keys: not counted</translation>
    </message>
    <message>
        <source>%1 与 %2 同时按下，未计入</source>
        <translation>%1 and %2 were pressed together: not counted</translation>
    </message>
    <message>
        <source>%1 个键值报告不构成完整的调谐: %2</source>
        <translation>%1 key-value reports do not make a whole pass: %2</translation>
    </message>
    <message>
        <source>%1 在开始时已被按下，未计入</source>
        <translation>%1 was already pressed at the start: not counted</translation>
    </message>
    <message>
        <source>%1 次 · 值 %2</source>
        <translation>%1x · value %2</translation>
    </message>
    <message>
        <source>GPIO 方向 (低/高)</source>
        <translation>GPIO direction (low/high)</translation>
    </message>
    <message>
        <source>GPIO 输出 (低/高)</source>
        <translation>GPIO output (low/high)</translation>
    </message>
    <message>
        <source>依次触摸每个按键，每个按住约 %1 秒；完成后按“完成”</source>
        <translation>Touch each key in turn, holding each for about %1 s; then press &quot;Finish&quot;</translation>
    </message>
    <message>
        <source>保存报告</source>
        <translation>Save report</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>信噪比</source>
        <translation>SNR</translation>
    </message>
    <message>
        <source>全局灵敏度</source>
        <translation>Global sensitivity</translation>
    </message>
    <message>
        <source>响应的按键</source>
        <translation>Responding key</translation>
    </message>
    <message>
        <source>器件地址</source>
        <translation>Device address</translation>
    </message>
    <message>
        <source>噪声峰峰值</source>
        <translation>Noise p-p</translation>
    </message>
    <message>
        <source>噪声过大</source>
        <translation>Too noisy</translation>
    </message>
    <message>
        <source>噪声过大，无法达到 %1:1 信噪比: %2</source>
        <translation>Too noisy to reach an SNR of %1:1: %2</translation>
    </message>
    <message>
        <source>基线</source>
        <translation>Baseline</translation>
    </message>
    <message>
        <source>套件已断开，调谐已停止。
已采集的 %1 个键值报告保留，结果由它们计算，也可以保存。</source>
        <translation>The kit was unplugged; the tuning pass stopped.
The %1 key-value reports captured are kept: the results come from them and can be saved.</translation>
    </message>
    <message>
        <source>完成</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>工作模式寄存器 (MCON)</source>
        <translation>Work mode register (MCON)</translation>
    </message>
    <message>
        <source>工作电压</source>
        <translation>Supply voltage</translation>
    </message>
    <message>
        <source>已应用 %1 个建议阀值</source>
        <translation>%1 suggested thresholds applied</translation>
    </message>
    <message>
        <source>已捕获 %1 / %2 个按键</source>
        <translation>%1 of %2 keys caught</translation>
    </message>
    <message>
        <source>已见</source>
        <translation>seen</translation>
    </message>
    <message>
        <source>应用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>建议阀值</source>
        <translation>Suggested threshold</translation>
    </message>
    <message>
        <source>开始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>所有按键都已捕获；可以重按某个按键替换，或按“完成”</source>
        <translation>Every key was caught; press a key again to replace its press, or press &quot;Finish&quot;</translation>
    </message>
    <message>
        <source>把所选按键的建议阀值写入阀值框，如同手动输入并按回车</source>
        <translation>Types the chosen keys&apos; suggested thresholds into their threshold boxes, as if typed by hand and confirmed with Enter</translation>
    </message>
    <message>
        <source>报告已保存: %1, %2, %3</source>
        <translation>Report saved: %1, %2, %3</translation>
    </message>
    <message>
        <source>报告未能全部保存:
%1</source>
        <translation>The report was not saved in full:
%1</translation>
    </message>
    <message>
        <source>报告速率: %1 个/秒</source>
        <translation>Report rate: %1 per second</translation>
    </message>
    <message>
        <source>报告速率: -</source>
        <translation>Report rate: -</translation>
    </message>
    <message>
        <source>按下次数</source>
        <translation>Presses</translation>
    </message>
    <message>
        <source>按下的按键</source>
        <translation>Pressed key</translation>
    </message>
    <message>
        <source>按键</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>按键禁用 (低/高)</source>
        <translation>Key disables (low/high)</translation>
    </message>
    <message>
        <source>按键阀值</source>
        <translation>Key thresholds</translation>
    </message>
    <message>
        <source>无法生成</source>
        <translation>could not be made</translation>
    </message>
    <message>
        <source>时间: %1</source>
        <translation>Time: %1</translation>
    </message>
    <message>
        <source>最低 %1</source>
        <translation>Minimum %1</translation>
    </message>
    <message>
        <source>最大耦合</source>
        <translation>Coupling max</translation>
    </message>
    <message>
        <source>未按下</source>
        <translation>not pressed</translation>
    </message>
    <message>
        <source>未见</source>
        <translation>not seen</translation>
    </message>
    <message>
        <source>未计入</source>
        <translation>not counted</translation>
    </message>
    <message>
        <source>未连接套件，无法开始调谐</source>
        <translation>No kit is connected: the tuning pass cannot start</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>每次按下时长</source>
        <translation>Press length</translation>
    </message>
    <message>
        <source>空闲时长</source>
        <translation>Idle length</translation>
    </message>
    <message>
        <source>结果来自 %1 个键值报告</source>
        <translation>Results from %1 key-value reports</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>耦合</source>
        <translation>Coupling</translation>
    </message>
    <message>
        <source>耦合来源</source>
        <translation>Coupled key</translation>
    </message>
    <message>
        <source>芯片型号: %1</source>
        <translation>Chip model: %1</translation>
    </message>
    <message>
        <source>触摸位</source>
        <translation>Touch bit</translation>
    </message>
    <message>
        <source>误触次数</source>
        <translation>False touches</translation>
    </message>
    <message>
        <source>请勿触摸面板 (%1 秒)</source>
        <translation>Do not touch the panel (%1 s)</translation>
    </message>
    <message>
        <source>请勿触摸面板 (等待键值报告)</source>
        <translation>Do not touch the panel (waiting for key values)</translation>
    </message>
    <message>
        <source>请至少选择一个按键</source>
        <translation>Choose at least one key</translation>
    </message>
    <message>
        <source>调谐向导</source>
        <translation>Tuning guide</translation>
    </message>
    <message>
        <source>调谐报告</source>
        <translation>Tuning report</translation>
    </message>
    <message>
        <source>选择要调谐的按键。先保持面板空闲，然后依次触摸每个按键。</source>
        <translation>Choose the keys to tune. First leave the panel alone, then touch each key in turn.</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>配置寄存器映像 16..29</source>
        <translation>Configuration register image 16..29</translation>
    </message>
    <message>
        <source>重新调谐</source>
        <translation>Tune again</translation>
    </message>
</context>
<context>
    <name>UnfedChannelMarks</name>
    <message>
        <source>此通道已勾选，但没有在更新。取消勾选后再勾选即可恢复。</source>
        <translation>This channel is ticked but is not being updated. Untick and tick it again to resume.</translation>
    </message>
    <message>
        <source>未在更新的通道: %1（取消勾选后再勾选即可恢复）</source>
        <translation>Channels not being updated: %1 (untick and tick again to resume)</translation>
    </message>
</context>
<context>
    <name>WaveformCursors</name>
    <message>
        <source>第 %1 点</source>
        <translation>sample %1</translation>
    </message>
    <message>
        <source>%1 点</source>
        <translation>%1 samples</translation>
    </message>
    <message>
        <source>光标 A: %1    光标 B: %2    间隔: %3</source>
        <translation>Cursor A: %1    Cursor B: %2    Interval: %3</translation>
    </message>
</context>
<context>
    <name>WaveformExports</name>
    <message>
        <source>无法写入文件:
%1
%2</source>
        <translation>Cannot write file:
%1
%2</translation>
    </message>
    <message>
        <source>已将可见范围导出为 CSV：%1</source>
        <translation>Visible span exported as CSV to %1</translation>
    </message>
    <message>
        <source>已将全部数据导出为 CSV：%1</source>
        <translation>All data exported as CSV to %1</translation>
    </message>
    <message>
        <source>已将图表导出为图像：%1</source>
        <translation>Chart exported as an image to %1</translation>
    </message>
    <message>
        <source>未导出，无法写入 %1</source>
        <translation>Not exported: cannot write %1</translation>
    </message>
</context>
<context>
    <name>WaveformImportBar</name>
    <message>
        <source>回到实时显示</source>
        <translation>Back to live</translation>
    </message>
    <message>
        <source>导入的数据：%1</source>
        <translation>Imported data: %1</translation>
    </message>
</context>
<context>
    <name>WaveformSetUpBar</name>
    <message>
        <source>录制设置: %1 地址 %2H 灵敏度 %3 %4</source>
        <translation>Recorded set-up: %1 address %2H sensitivity %3 %4</translation>
    </message>
    <message>
        <source>多键模式</source>
        <translation>multi-key mode</translation>
    </message>
    <message>
        <source>单键模式</source>
        <translation>single-key mode</translation>
    </message>
    <message>
        <source> 报告率 %1/秒</source>
        <translation> report rate %1/s</translation>
    </message>
    <message>
        <source> 开始于 %1</source>
        <translation> started %1</translation>
    </message>
    <message>
        <source>未找到设置文件 %1,芯片设置未更改</source>
        <translation>No set-up file %1 found; the chip settings were not changed</translation>
    </message>
    <message>
        <source>无法读取设置文件 %1: %2,芯片设置未更改</source>
        <translation>Cannot read the set-up file %1: %2; the chip settings were not changed</translation>
    </message>
    <message>
        <source>设置文件 %1 格式错误,芯片设置未更改</source>
        <translation>The set-up file %1 is malformed; the chip settings were not changed</translation>
    </message>
    <message>
        <source>设置文件 %1 过大,芯片设置未更改</source>
        <translation>The set-up file %1 is too large; the chip settings were not changed</translation>
    </message>
    <message>
        <source>设置文件 %1 的字段 %2 无效,芯片设置未更改</source>
        <translation>Field %2 of the set-up file %1 is invalid; the chip settings were not changed</translation>
    </message>
    <message>
        <source>应用设置</source>
        <translation>Apply set-up</translation>
    </message>
    <message>
        <source>设置保存在 %1</source>
        <translation>set-up saved to %1</translation>
    </message>
    <message>
        <source>已应用录制设置: %1</source>
        <translation>Recorded set-up applied: %1</translation>
    </message>
    <message>
        <source>数据未保存：设置文件 %1 描述的是之前的记录，它既无法更新也无法删除（%2）。
保存会让数据文件与设置文件不一致，所以原来的文件都保持原样。</source>
        <translation>The data was not saved: the set-up file %1 describes the earlier recording and can be neither updated nor removed (%2).
Saving would leave the data file and its set-up file disagreeing, so both files were left as they were.</translation>
    </message>
    <message>
        <source>设置文件 %1 无法写入（%2），没有设置文件</source>
        <translation>the set-up file %1 could not be written (%2), so there is none</translation>
    </message>
    <message>
        <source>设置文件 %1 无法更新（%2），它描述的是之前的记录，已将它删除。数据已保存，没有设置文件。</source>
        <translation>The set-up file %1 could not be updated (%2); as it described the earlier recording, it was removed. The data was saved without a set-up file.</translation>
    </message>
    <message>
        <source>设置文件 %1 既无法更新也无法删除（%2）：它与刚保存的数据不符，请删除它。</source>
        <translation>The set-up file %1 can be neither updated nor removed (%2): it does not match the data just saved; please delete it.</translation>
    </message>
</context>
<context>
    <name>WaveformStatsPanel</name>
    <message>
        <source>统计</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>波形统计</source>
        <translation>Waveform statistics</translation>
    </message>
    <message>
        <source>通道</source>
        <translation>Channel</translation>
    </message>
    <message>
        <source>样本数</source>
        <translation>Samples</translation>
    </message>
    <message>
        <source>平均值</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>最小值</source>
        <translation>Min</translation>
    </message>
    <message>
        <source>最大值</source>
        <translation>Max</translation>
    </message>
    <message>
        <source>噪声峰峰值</source>
        <translation>Noise p-p</translation>
    </message>
    <message>
        <source>噪声均方根</source>
        <translation>Noise rms</translation>
    </message>
    <message>
        <source>基线</source>
        <translation>Baseline</translation>
    </message>
    <message>
        <source>信号</source>
        <translation>Signal</translation>
    </message>
    <message>
        <source>信噪比</source>
        <translation>SNR</translation>
    </message>
    <message>
        <source>结论</source>
        <translation>Verdict</translation>
    </message>
    <message>
        <source>设为空闲段</source>
        <translation>Mark as idle</translation>
    </message>
    <message>
        <source>设为触摸段</source>
        <translation>Mark as touched</translation>
    </message>
    <message>
        <source>最低信噪比</source>
        <translation>Minimum SNR</translation>
    </message>
    <message>
        <source>复制</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>保存CSV</source>
        <translation>Save CSV</translation>
    </message>
    <message>
        <source>统计范围: 样本 %1</source>
        <translation>Statistics over samples %1</translation>
    </message>
    <message>
        <source>统计范围: 无样本</source>
        <translation>Statistics over: no samples</translation>
    </message>
    <message>
        <source>空闲段: %1    触摸段: %2</source>
        <translation>Idle span: %1    Touched span: %2</translation>
    </message>
    <message>
        <source>未设定</source>
        <translation>not set</translation>
    </message>
    <message>
        <source>通过</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>未通过</source>
        <translation>fail</translation>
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
        <source>信噪比：触摸段平均值减空闲段平均值（取绝对值），除以空闲段的噪声峰峰值</source>
        <translation>Signal-to-noise ratio: mean touched minus mean idle (absolute value), over the idle noise peak-to-peak</translation>
    </message>
</context>
<context>
    <name>WaveformView</name>
    <message>
        <source>完整视图	Home</source>
        <translation>Full view	Home</translation>
    </message>
    <message>
        <source>跟随最新数据	F</source>
        <translation>Follow newest data	F</translation>
    </message>
    <message>
        <source>不跟随</source>
        <translation>Don&apos;t follow</translation>
    </message>
    <message>
        <source>最新 %1 秒</source>
        <translation>Newest %1 s</translation>
    </message>
    <message>
        <source>显示光标	C</source>
        <translation>Show cursors	C</translation>
    </message>
    <message>
        <source>显示图例	L</source>
        <translation>Show legend	L</translation>
    </message>
    <message>
        <source>导出可见范围为 CSV...</source>
        <translation>Export visible span as CSV...</translation>
    </message>
    <message>
        <source>导出全部数据为 CSV...</source>
        <translation>Export all data as CSV...</translation>
    </message>
    <message>
        <source>导出图表图像 (PNG/SVG)...</source>
        <translation>Export chart image (PNG/SVG)...</translation>
    </message>
    <message>
        <source>时间 (秒)</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>样本</source>
        <translation>Sample</translation>
    </message>
</context>
<context>
    <name>quor::FileActions</name>
    <message>
        <source>可编译的 C99 程序文件 (*.c)</source>
        <translation>Compilable C99 program file (*.c)</translation>
    </message>
    <message>
        <source>这不是普通文件</source>
        <translation>This is not a regular file</translation>
    </message>
</context>
<context>
    <name>quor::RecordingJournal</name>
    <message>
        <source>时长未知</source>
        <translation>length unknown</translation>
    </message>
    <message>
        <source>时长 %1</source>
        <translation>length %1</translation>
    </message>
    <message>
        <source>开始于 %1，%2，%3 个波形报告，%4（%5）</source>
        <translation>started %1, %2, %3 waveform reports, %4 (%5)</translation>
    </message>
    <message>
        <source>无法打开波形记录 %1：
%2</source>
        <translation>Cannot open the recording %1:
%2</translation>
    </message>
    <message>
        <source>恢复的记录 %1</source>
        <translation>recovered recording %1</translation>
    </message>
    <message>
        <source>上次运行没有正常结束，留下的波形记录无法读取：
%1
删除它吗？</source>
        <translation>The last run did not end normally, and the recording it left cannot be read:
%1
Delete it?</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>保留</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>丢弃</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>上次运行没有正常结束，留下了一段波形记录：
%1
打开后可以在波形窗口查看，并用“保存数据”保存。</source>
        <translation>The last run did not end normally and left a waveform recording:
%1
Opened, it shows in the waveform window, and &quot;Save data&quot; saves it.</translation>
    </message>
    <message>
        <source>以下波形记录是 %1 天以前的运行留下的：
%2
删除它们吗？</source>
        <translation>These recordings were left by runs more than %1 days ago:
%2
Delete them?</translation>
    </message>
</context>
</TS>
