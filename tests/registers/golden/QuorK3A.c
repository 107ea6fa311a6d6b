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
#define   PartAdd          0xac     //[]
unsinged char QuorRdFourArry[4];

QuorTK3AArrySensing[8]={0x04,0x04,0x04,0x04,0x04,0x04,0x04,0x04};
VuveZaruzRegAdd[14]={0x20,0x21,0x22,0x23,0x24,0x25,0x26,0x27,0x28,0x29,0x2a,0x2b,0x2c,0x2d};
VuveZaruzRegDat[14]={0x02,0x11,0x20,0x00,0xFF,0x00,0x08,0x02,0x02,0x10,0x10,0x04,0x00,0x00};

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

void QuorK3AInit(void)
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
  for(i=0;i<8;i++)
  {
   VuveZaruzChipRegSet(i,QuorTK3AArrySensing[i]);
  }
 VuveZaruzChipSetInOut(0);
 DelayMs(300); 
}

void main(void)
{
 QuorK3AInit();
 while(1){
  DelayMs(10);
  ScanVuveZaruzKey();
 }
}

