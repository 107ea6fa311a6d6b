/*
 * Turns a chip model into the lines of its driver text. There is one raw template per family, cut
 * at each line break, with the model's name, key count and read-routine tag written over the
 * tokens. On the R5 template the two marker lines become four extra writes and four extra cases
 * when the model has more than eight keys. The K template's Init writes its 14 registers in a loop
 * that moves to the next one only after the read-back value matches, then sets one threshold per
 * key up to @KEYS@.
 */
#include "registers/core/driver_texts.h"

#include <string>

namespace quor::registers {

namespace {

// The texts go out exactly as written here, quirks included ("unsinged", the doubled ";;", a call
// to a read routine that is never defined): the tool never compiles them, and a generated file
// must stay identical to what earlier releases produced.
//
// Tokens filled in per model:
//   @MODEL@     model code, "K3A" ... "R5B"
//   @KEYS@      key count (K family loop over the sensitivity array)
//   @READ_DEF@  name tag of the R5 one-byte read routine's definition (see readDefinitionTag)
// Lines that consist of a token alone:
//   @EXTRA_WRITES@, @EXTRA_CASES@  the lines for keys 8..11, on the 12-key R5 model only
// Lines that end with a space close the raw literal so the space stays visible.

constexpr std::string_view kFamilyText = R"drv(void Delay(unsigned char nCount)
{
 for(; nCount != 0; nCount--);
}
void  VuveZaruzStart(void)
{
 QUOR_SDA_HIGH;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SDA_LOW;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  VuveZaruzStop(void)
{
 QUOR_SDA_LOW;;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SDA_HIGH;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  VuveZaruzWaitAck(void)
{
 unsigned char WaitTimeCnt;
 QUOR_SDA_PIN_INPUT;
 QUOR_SCL_HIGH;
 WaitTimeCnt=10;
do{
   Delay(5);
   WaitTimeCnt--;
   }while((READ_SDA_STATUS)&&WaitTimeCnt);
 QUOR_SCL_LOW;
 QUOR_SDA_PIN_OUTPUT;
}
void  VuveZaruzACK(void)
{
 QUOR_SDA_LOW;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  VuveZaruzNoACK(void)
{
 QUOR_SDA_HIGH;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  VuveZaruzWriteData(unsigned char WrData)
{
 unsigned char  WrDataCnt;
 for(WrDataCnt=0;WrDataCnt<8;WrDataCnt++)
    {
     if(WrData&0x80)
     QUOR_SDA_HIGH;
     else
     QUOR_SDA_LOW;
     Delay(5);
     QUOR_SCL_HIGH;
     Delay(5);
     QUOR_SCL_LOW;
     WrData=WrData<<1;
    }
}

unsigned char  VuveZaruzReadData(void)
{
 unsigned char  RdDataCnt,RdData;
 QUOR_SDA_PIN_INPUT;
 RdData=0x00;
 for(RdDataCnt=0;RdDataCnt<8;RdDataCnt++)
   {
    RdData=RdData<<1;
    QUOR_SCL_HIGH;
    Delay(5);
    if(READ_SDA_STATUS)
    RdData=RdData|0x01;
    QUOR_SCL_LOW;
    Delay(5);
   }
 QUOR_SDA_PIN_OUTPUT;
 return(RdData);
}
void  VuveZaruzWrOneData(unsigned char QuorWrAdd,unsigned char QuorWrData)
{
 VuveZaruzStart();
 VuveZaruzWriteData(PartAdd);
 VuveZaruzWaitAck();
 VuveZaruzWriteData(QuorWrAdd);
 VuveZaruzWaitAck();
 VuveZaruzWriteData(QuorWrData);
 VuveZaruzWaitAck();
 VuveZaruzStop();
}

unsigned char  VuveZaruzRdOneData(unsigned char QuorRdAdd)
{
 unsigned char QuorRdData,QuorBuffer;
 QuorRdData=0;
 VuveZaruzStart();
 VuveZaruzWriteData(PartAdd);
 VuveZaruzWaitAck();
 VuveZaruzWriteData(QuorRdAdd);
 VuveZaruzWaitAck();
 VuveZaruzStart();
 QuorBuffer=PartAdd|0x01;
 VuveZaruzWriteData(QuorBuffer);
 VuveZaruzWaitAck();
 QuorRdData=VuveZaruzReadData();
 VuveZaruzNoACK();
 VuveZaruzStop();
 return QuorRdData;
}

void  VuveZaruzChipSetInOut(unsigned char ChipSetInOut)
{
 unsigned char  ChipSetValueA,ChipSetValueB,TimeCnt;
 if(ChipSetInOut==1)
 ChipSetValueA=0x5a;
 else
 ChipSetValueA=0x00;
 TimeCnt=10;
 do{
   VuveZaruzWrOneData(0x3a,ChipSetValueA);
   DelayUs(5);
   ChipSetValueB=VuveZaruzRdOneData(0x3a);
   if(ChipSetValueB!=ChipSetValueA)
   {
    DelayMs(20);
    TimeCnt--;
   }
 }while((ChipSetValueB!=ChipSetValueA)&&(TimeCnt!=0));
}

void  VuveZaruzChipRegSet(unsigned char ChipRegAdd,unsigned char ChipRegValueA)
{
 unsigned char  ChipRegValueB,TimeCnt;
 TimeCnt=10;
 do{
   VuveZaruzWrOneData(ChipRegAdd,ChipRegValueA);
   DelayUs(5);
   ChipRegValueB=VuveZaruzRdOneData(ChipRegAdd);
   if(ChipRegValueB!=ChipRegValueA)
    {
     DelayMs(10);
     TimeCnt--;
    }
   }while((ChipRegValueB!=ChipRegValueA)&&(TimeCnt!=0));
}

void  VuveZaruzRdFourData(unsigned char QuorRdAdd)
{
 unsigned char QuorBuffer;
 VuveZaruzStart();
 VuveZaruzWriteData(PartAdd);
 VuveZaruzWaitAck();
 VuveZaruzWriteData(QuorRdAdd);
 VuveZaruzWaitAck();
 VuveZaruzStart();
 QuorBuffer=PartAdd|0x01;
 VuveZaruzWriteData(QuorBuffer);
 VuveZaruzWaitAck();
 QuorRdFourArry[1]=VuveZaruzReadData();
 VuveZaruzACK();
 QuorRdFourArry[0]=VuveZaruzReadData();
 VuveZaruzACK();
 QuorRdFourArry[3]=VuveZaruzReadData();
 VuveZaruzACK();
 QuorRdFourArry[2]=VuveZaruzReadData();
 VuveZaruzNoACK();
 VuveZaruzStop();
}

unsigned char VuveZaruzWrReg(unsigned char QuorRegAdd,unsigned char QuorRegData)
{
 unsigned char QuorRdData;
 if(QuorRegAdd==0x3a)
 {
  VuveZaruzWrOneData(QuorRegAdd,QuorRegData);
  return (QuorRegData);
 }
 VuveZaruzChipSetInOut(1);
 VuveZaruzWrOneData(QuorRegAdd,QuorRegData);
 VuveZaruzChipSetInOut(0);
 QuorRdData=VuveZaruzRdOneData(QuorRegAdd);
 return QuorRdData;
}

void  ScanVuveZaruzKey(void)
{
 unsigned char  VuveZaruzKeyValueA,VuveZaruzKeyValueB;
 unsinged int       VuveZaruzKeyValueC;
 VuveZaruzKeyValueA=VuveZaruzRdOneData(0x34);
 VuveZaruzKeyValueB=VuveZaruzRdOneData(0x35);
 VuveZaruzKeyValueC=VuveZaruzKeyValueB*256+VuveZaruzKeyValueA;
 switch(VuveZaruzKeyValueC)
 {
   case 0x0001:break;
   case 0x0002:break;
   case 0x0004:break;
   case 0x0008:break;
   case 0x0010:break;
   case 0x0020:break;
   case 0x0040:break;
   case 0x0080:break;
   case 0x0100:break;
   case 0x0200:break;
   case 0x0400:break;
   case 0x0800:break;
   case 0x1000:break;
   case 0x2000:break;
   case 0x4000:break;
   case 0x8000:break;
   default:break;
 }
}

void Quor@MODEL@Init(void)
{
 unsigned char i,QuorRdDataBuffer;
 VuveZaruzChipSetInOut(1);
 DelayMs(5);
 VuveZaruzChipSetInOut(0);
 DelayMs(5);

 VuveZaruzChipSetInOut(1);
 for(i=0;i<14;)
  {
   VuveZaruzWrOneData(VuveZaruzRegAdd[i],VuveZaruzRegDat[i]);
   DelayMs(1);
   QuorRdDataBuffer=VuveZaruzRdOneData(VuveZaruzRegAdd[i]);
   if(QuorRdDataBuffer==VuveZaruzRegDat[i])
   i++;
   DelayMs(1);
  }
  for(i=0;i<@KEYS@;i++)
  {
   VuveZaruzChipRegSet(i,QuorT@MODEL@ArrySensing[i]);
  }
 VuveZaruzChipSetInOut(0);
 DelayMs(300);)drv"
                                         " \n"  // ends with a space
                                         R"drv(}

void main(void)
{
 Quor@MODEL@Init();
 while(1){
  DelayMs(10);
  ScanVuveZaruzKey();
 }
}

)drv";

// Unlike the K template, its Init writes the eight addresses and eight thresholds one call each
// rather than in a loop. It never uses @KEYS@, so the thresholds of keys 8..11 reach it only
// through @EXTRA_WRITES@.
constexpr std::string_view r5FamilyText = R"drv(void Delay(unsigned char nCount)
{
 for(; nCount != 0; nCount--);
}
void  VuveZaruzStart(void)
{
 QUOR_SDA_HIGH;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SDA_LOW;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  VuveZaruzStop(void)
{
 QUOR_SDA_LOW;;
 Delay(5);
 QUOR_SCL_HIGH;
 Delay(5);
 QUOR_SDA_HIGH;
 Delay(5);
 QUOR_SCL_LOW;
 Delay(5);
}
void  QuorWr@MODEL@Add(unsigned char WrRdDir,unsigned char WrAdd)
{
 unsigned char  WrAddCnt;
 if(WrRdDir==1)
   WrAdd=(WrAdd&0xbf)<<1;
 else
   WrAdd=(WrAdd|0x40)<<1;
 for(WrAddCnt=0;WrAddCnt<7;WrAddCnt++)
    {
     if(WrAdd&0x80)
     QUOR_SDA_HIGH;
     else
     QUOR_SDA_LOW;
     Delay(5);
     QUOR_SCL_HIGH;
     Delay(5);
     QUOR_SCL_LOW;
     WrAdd=WrAdd<<1;
    }
    QUOR_SDA_PIN_INPUT;
    QUOR_SCL_HIGH;
    Delay(5);
    QUOR_SCL_LOW;
    QUOR_SDA_PIN_OUTPUT;
    Delay(5);
}
void  QuorWr@MODEL@Data(unsigned char WrData)
{
 unsigned char  WrDataCnt;
 for(WrDataCnt=0;WrDataCnt<8;WrDataCnt++)
    {
     if(WrData&0x80)
     QUOR_SDA_HIGH;
     else
     QUOR_SDA_LOW;
     Delay(5);
     QUOR_SCL_HIGH;
     Delay(5);
     QUOR_SCL_LOW;
     WrData=WrData<<1;
    }
    QUOR_SCL_HIGH;
    Delay(5);
    QUOR_SCL_LOW;
    Delay(5);
}
unsigned char  QuorRd@MODEL@Add(void)
{
 unsigned char RdDataCnt,RdData;
 QUOR_SDA_PIN_INPUT;
 RdData=0x00;
 for(RdDataCnt=0;RdDataCnt<8;RdDataCnt++)
    {
     RdData=RdData<<1;
     QUOR_SCL_HIGH;
     Delay(10);
     if(READ_SDA_STATUS);
     RdData=RdData|0x01;
     Delay(10);
     QUOR_SCL_LOW;
     Delay(10);
    }
    QUOR_SDA_PIN_OUTPUT;
    QUOR_SDA_LOW;
    Delay(10);
    QUOR_SCL_HIGH;
    Delay(10);
    QUOR_SCL_LOW;
    Delay(10);
    return(RdData);
}
void QuorWr@MODEL@OneData(unsigned char WrAdd,unsigned char WrData)
{
  VuveZaruzStart();
  QuorWr@MODEL@Add(1,RdAdd);
  QuorWr@MODEL@Data(WrData);
  VuveZaruzStop();
}

void QuorRd@READ_DEF@OneData(unsigned char RdAdd)
{
  unsigned char RdData;
  VuveZaruzStart();
  QuorWr@MODEL@Add(0,RdAdd);
  RdData=QuorRd@MODEL@Data();
  VuveZaruzStop();
  return(RdData);
}

void QuorWr@MODEL@RegStop(unsigned char RegStop)
{
  unsigned char QuorValueA,QuorValueB,TimeOut;
  if(RegStop==1)
    QuorValueA=0x5a;
  else
    QuorValueA=0x00;
  TimeOut=0;
  do{
    QuorWr@MODEL@OneData(0x3a,QuorValueA);
    Delay(10);
    QuorValueB=QuorRd@MODEL@OneData(0x3a);
    if(QuorValueA!=QuorValueB)
    {
     DelayMs(10);
     TimeOut++;
    }
    }while((QuorValueA!=QuorValueB)&&(TimeOut<10));
}

void QuorWr@MODEL@Reg(unsigned char RegAdd,unsigned char RegData)
{
  unsigned char QuorValueA;
  do{
    QuorWr@MODEL@RegStop(1);
    DelayMs(10);
    QuorWr@MODEL@OneData(RegAdd,RegData);
    Delay(10);
    QuorValueA=QuorRd@MODEL@OneData(RegAdd);
    if(QuorValueA!=RegData)
      DelayMs(20);
    }while(QuorValueA!=RegData);
  QuorWr@MODEL@RegStop(0);
}

void  Quor@MODEL@Init(void)
{
  QuorWr@MODEL@RegStop(1);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[0],VuveZaruzRegDat[1]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[1],VuveZaruzRegDat[1]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[2],VuveZaruzRegDat[2]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[3],VuveZaruzRegDat[3]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[4],VuveZaruzRegDat[4]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[5],VuveZaruzRegDat[5]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[6],VuveZaruzRegDat[6]);
  QuorWr@MODEL@OneData(VuveZaruzRegAdd[7],VuveZaruzRegDat[7]);
  QuorWr@MODEL@OneData(0x00,QuorT@MODEL@ArrySensing[0]);
  QuorWr@MODEL@OneData(0x01,QuorT@MODEL@ArrySensing[1]);
  QuorWr@MODEL@OneData(0x02,QuorT@MODEL@ArrySensing[2]);
  QuorWr@MODEL@OneData(0x03,QuorT@MODEL@ArrySensing[3]);
  QuorWr@MODEL@OneData(0x04,QuorT@MODEL@ArrySensing[4]);
  QuorWr@MODEL@OneData(0x05,QuorT@MODEL@ArrySensing[5]);
  QuorWr@MODEL@OneData(0x06,QuorT@MODEL@ArrySensing[6]);
  QuorWr@MODEL@OneData(0x07,QuorT@MODEL@ArrySensing[7]);
@EXTRA_WRITES@
  QuorWr@MODEL@RegStop(0);
  DelayMs(300);)drv"
                                          " \n"  // ends with a space
                                          R"drv(}

void  ScanVuveZaruzKey(void)
{
 unsigned char  VuveZaruzKeyValueA,VuveZaruzKeyValueB;
 unsinged int       VuveZaruzKeyValueC;
 VuveZaruzKeyValueA=QuorRd@MODEL@OneData(0x32);
 VuveZaruzKeyValueB=QuorRd@MODEL@OneData(0x33);
 VuveZaruzKeyValueC=VuveZaruzKeyValueB*256+VuveZaruzKeyValueA;
 switch(VuveZaruzKeyValueC)
 {
   case 0x0001:break;
   case 0x0002:break;
   case 0x0004:break;
   case 0x0008:break;
   case 0x0010:break;
   case 0x0020:break;
   case 0x0040:break;
   case 0x0080:break;
@EXTRA_CASES@
   default:break;
 }
}

void main(void)
{
 Quor@MODEL@Init();
 while(1){
  DelayMs(10);
  ScanVuveZaruzKey();
 }
}

)drv";

// These lines go in at the marker's place, between the eighth threshold write and the RegStop(0)
// call. They pass through appendLines again, so their @MODEL@ tokens are filled like the
// template's. The final line break ends the last line without adding an empty one.
constexpr std::string_view r5ExtraWrites =
    R"drv(  QuorWr@MODEL@OneData(0x08,QuorT@MODEL@ArrySensing[8]);
  QuorWr@MODEL@OneData(0x09,QuorT@MODEL@ArrySensing[9]);
  QuorWr@MODEL@OneData(0x0a,QuorT@MODEL@ArrySensing[10]);
  QuorWr@MODEL@OneData(0x0b,QuorT@MODEL@ArrySensing[11]);
)drv";

// These are the four labels that follow 0x0080 in the 12-key model's switch, indented like the
// template's own labels.
constexpr std::string_view r5ExtraCases = R"drv(   case 0x0100:break;
   case 0x0200:break;
   case 0x0400:break;
   case 0x0800:break;
)drv";

// The R5B text names its one-byte read routine "R5Q" in the definition while every call says
// "R5B"; the R5A text is consistent.
std::string_view readDefinitionTag(const ChipModel& model) {
    // Code 4 is R5B in the models table; every other model gets its own name, so R5A's definition
    // says "R5A". The K template has no @READ_DEF@ token, so for codes 1, 2, 5 and 6 this value is
    // never written into a line.
    return model.code == 4 ? std::string_view("R5Q") : model.name;
}

void replaceAll(std::string& line, std::string_view token, std::string_view value) {
    // The search resumes after the inserted value, so a value that holds the token is never
    // replaced again. For example, "Quor@MODEL@Init" with "K3A" becomes "QuorK3AInit", and the
    // next search starts just past "K3A".
    for (std::size_t at = line.find(token); at != std::string::npos;
         at = line.find(token, at + value.size())) {
        line.replace(at, token.size(), value);
    }
}

// Appends the lines of `text` (each ended by '\n') with the model's tokens filled in.
void appendLines(std::vector<std::string>& out, std::string_view text, const ChipModel& model) {
    // The key count is made into decimal text once per call for @KEYS@, for example "16" for K3B.
    const std::string keys = std::to_string(model.keyCount);
    while (!text.empty()) {
        // With no break left, end is npos: substr takes the rest and remove_prefix empties the
        // view, which ends the loop. A template's closing "}\n\n" yields "}" and then one empty
        // line.
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        // Markers are compared as whole lines, so they must stand alone on theirs. They are
        // dropped on every model and replaced only when the key count exceeds eight: R5B with 12
        // keys gets four writes and four cases, while R5A with 8 gets neither.
        if (line == "@EXTRA_WRITES@" || line == "@EXTRA_CASES@") {
            if (model.keyCount > 8) {
                // The recursion goes one level deep only, since the extra texts hold no marker
                // lines.
                appendLines(out, line == "@EXTRA_WRITES@" ? r5ExtraWrites : r5ExtraCases, model);
            }
            continue;
        }
        replaceAll(line, "@MODEL@", model.name);
        replaceAll(line, "@KEYS@", keys);
        // The three tokens never overlap, so the order of filling does not change the result. For
        // example, "QuorRd@READ_DEF@OneData" on R5B becomes "QuorRdR5QOneData".
        replaceAll(line, "@READ_DEF@", readDefinitionTag(model));
        out.push_back(std::move(line));
    }
}

}  // namespace

// The result has one string per template line, none ending in a line break, with the template's
// closing blank line as the last, empty string. Every family other than k gets the R5 template,
// whatever its key count.
std::vector<std::string> driverTextLines(const ChipModel& model) {
    std::vector<std::string> lines;
    appendLines(lines, model.family == ChipFamily::k ? kFamilyText : r5FamilyText, model);
    return lines;
}

}  // namespace quor::registers
