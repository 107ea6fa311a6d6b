/***********************************************************
*  Company:  Quor Chip
*  Author :
*  Version:
*  Other  :
*  Demo   :#define   QUOR_SDA_HIGH     P1.0
*********************************************************/

#define   QUOR_SDA_INPUT    XXX 
#define   QUOR_SDA_OUTPUT   XXX
#define   QUOR_SDA_HIGH     XXX 
#define   QUOR_SDA_LOW      XXX
#define   QUOR_SCL_HIGH     XXX 
#define   QUOR_SCL_LOW      XXX
#define   READ_SDA_STATUS  XXX 

QuorTR5AArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};

VuveZaruzRegAdd[8]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27};
VuveZaruzRegDat[8]={0x02,0x11,0x20,0x00,0x08,0x02,0x02,0x10};

void Delay(unsigned char nCount)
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
void  QuorWrR5AAdd(unsigned char WrRdDir,unsigned char WrAdd)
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
void  QuorWrR5AData(unsigned char WrData)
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
unsigned char  QuorRdR5AAdd(void)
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
void QuorWrR5AOneData(unsigned char WrAdd,unsigned char WrData)
{
  VuveZaruzStart();
  QuorWrR5AAdd(1,RdAdd);
  QuorWrR5AData(WrData);
  VuveZaruzStop();
}

void QuorRdR5AOneData(unsigned char RdAdd)
{
  unsigned char RdData;
  VuveZaruzStart();
  QuorWrR5AAdd(0,RdAdd);
  RdData=QuorRdR5AData();
  VuveZaruzStop();
  return(RdData);
}

void QuorWrR5ARegStop(unsigned char RegStop)
{
  unsigned char QuorValueA,QuorValueB,TimeOut;
  if(RegStop==1)
    QuorValueA=0x5a;
  else
    QuorValueA=0x00;
  TimeOut=0;
  do{
    QuorWrR5AOneData(0x3a,QuorValueA);
    Delay(10);
    QuorValueB=QuorRdR5AOneData(0x3a);
    if(QuorValueA!=QuorValueB)
    {
     DelayMs(10);
     TimeOut++;
    }
    }while((QuorValueA!=QuorValueB)&&(TimeOut<10));
}

void QuorWrR5AReg(unsigned char RegAdd,unsigned char RegData)
{
  unsigned char QuorValueA;
  do{
    QuorWrR5ARegStop(1);
    DelayMs(10);
    QuorWrR5AOneData(RegAdd,RegData);
    Delay(10);
    QuorValueA=QuorRdR5AOneData(RegAdd);
    if(QuorValueA!=RegData)
      DelayMs(20);
    }while(QuorValueA!=RegData);
  QuorWrR5ARegStop(0);
}

void  QuorR5AInit(void)
{
  QuorWrR5ARegStop(1);
  QuorWrR5AOneData(VuveZaruzRegAdd[0],VuveZaruzRegDat[1]);
  QuorWrR5AOneData(VuveZaruzRegAdd[1],VuveZaruzRegDat[1]);
  QuorWrR5AOneData(VuveZaruzRegAdd[2],VuveZaruzRegDat[2]);
  QuorWrR5AOneData(VuveZaruzRegAdd[3],VuveZaruzRegDat[3]);
  QuorWrR5AOneData(VuveZaruzRegAdd[4],VuveZaruzRegDat[4]);
  QuorWrR5AOneData(VuveZaruzRegAdd[5],VuveZaruzRegDat[5]);
  QuorWrR5AOneData(VuveZaruzRegAdd[6],VuveZaruzRegDat[6]);
  QuorWrR5AOneData(VuveZaruzRegAdd[7],VuveZaruzRegDat[7]);
  QuorWrR5AOneData(0x00,QuorTR5AArrySensing[0]);
  QuorWrR5AOneData(0x01,QuorTR5AArrySensing[1]);
  QuorWrR5AOneData(0x02,QuorTR5AArrySensing[2]);
  QuorWrR5AOneData(0x03,QuorTR5AArrySensing[3]);
  QuorWrR5AOneData(0x04,QuorTR5AArrySensing[4]);
  QuorWrR5AOneData(0x05,QuorTR5AArrySensing[5]);
  QuorWrR5AOneData(0x06,QuorTR5AArrySensing[6]);
  QuorWrR5AOneData(0x07,QuorTR5AArrySensing[7]);
  QuorWrR5ARegStop(0);
  DelayMs(300); 
}

void  ScanVuveZaruzKey(void)
{
 unsigned char  VuveZaruzKeyValueA,VuveZaruzKeyValueB;
 unsinged int       VuveZaruzKeyValueC;
 VuveZaruzKeyValueA=QuorRdR5AOneData(0x32);
 VuveZaruzKeyValueB=QuorRdR5AOneData(0x33);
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
   default:break;
 }
}

void main(void)
{
 QuorR5AInit();
 while(1){
  DelayMs(10);
  ScanVuveZaruzKey();
 }
}

