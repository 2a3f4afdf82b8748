--------------------------------------------------------------------
-- VEX8 microcomputer board: processor, ROM, RAM, four input and four
-- output ports at the board's addresses, auto-reset and debug read-out.
--------------------------------------------------------------------
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

$00ENTITY %s IS
  PORT( CK: IN std_logic;
        nRESET: IN std_logic;
        nINT: IN std_logic;
        CKOUT, nRSOUT, nINTA, nSYNC: OUT std_logic;
        nRA: OUT std_logic;
        IA0, IA1, IA2, IA3, IA4, IA5, IA6, IA7: IN std_logic;
        nRB: OUT std_logic;
        IB0, IB1, IB2, IB3, IB4, IB5, IB6, IB7: IN std_logic;
        nRC: OUT std_logic;
        IC0, IC1, IC2, IC3, IC4, IC5, IC6, IC7: IN std_logic;
        nRD: OUT std_logic;
        ID0, ID1, ID2, ID3, ID4, ID5, ID6, ID7: IN std_logic;
        nWA: OUT std_logic;
        OA0, OA1, OA2, OA3, OA4, OA5, OA6, OA7: OUT std_logic;
        nWB: OUT std_logic;
        OB0, OB1, OB2, OB3, OB4, OB5, OB6, OB7: OUT std_logic;
        nWC: OUT std_logic;
        OC0, OC1, OC2, OC3, OC4, OC5, OC6, OC7: OUT std_logic;
        nWD: OUT std_logic;
        OD0, OD1, OD2, OD3, OD4, OD5, OD6, OD7: OUT std_logic;
        NRES, STEP: OUT std_logic;
        S0, S1, S2, S3, S4, Ni: IN std_logic;
        R0, R1, R2, R3: OUT std_logic );
$00END %s;
--------------------------------------------------------------------
$00ARCHITECTURE structural OF %s IS
$10  CONSTANT Adr_IA: std_logic_vector(7 downto 0) := "%s";
$11  CONSTANT Adr_IB: std_logic_vector(7 downto 0) := "%s";
$12  CONSTANT Adr_IC: std_logic_vector(7 downto 0) := "%s";
$13  CONSTANT Adr_ID: std_logic_vector(7 downto 0) := "%s";
$50  CONSTANT Adr_OA: std_logic_vector(7 downto 0) := "%s";
$51  CONSTANT Adr_OB: std_logic_vector(7 downto 0) := "%s";
$52  CONSTANT Adr_OC: std_logic_vector(7 downto 0) := "%s";
$53  CONSTANT Adr_OD: std_logic_vector(7 downto 0) := "%s";
$90  TYPE RamArray IS ARRAY (0 TO %s) OF std_logic_vector(7 downto 0);
$91  TYPE RomArray IS ARRAY (0 TO %s) OF std_logic_vector(7 downto 0);

  COMPONENT VEX8 IS
    PORT( RESET_n, CLK, INT_n: IN std_logic;
          SYNC_n, MEMREQ_n, IOREQ_n, READ_n, WRITE_n, INTACK_n: OUT std_logic;
          Addr: OUT std_logic_vector(15 downto 0);
          DataIn: IN std_logic_vector(7 downto 0);
          DataOut: OUT std_logic_vector(7 downto 0);
          oRes_n, oStepSync: OUT std_logic;
          S0, S1, S2, S3, S4, Ni: IN std_logic;
          R0, R1, R2, R3: OUT std_logic );
  END COMPONENT;

  SIGNAL AutoReset: std_logic_vector(15 downto 0) := (OTHERS => '0');
  SIGNAL CpuReset_n, Sync_n, MemReq_n, IOReq_n, Read_n, Write_n, IntAck_n: std_logic;
  SIGNAL Addr: std_logic_vector(15 downto 0);
  SIGNAL DataIn, DataOut: std_logic_vector(7 downto 0);
  SIGNAL RomSel, RamSel: std_logic;
  SIGNAL RomData, RamData: std_logic_vector(7 downto 0);
  SIGNAL EnIA, EnIB, EnIC, EnID, EnOA, EnOB, EnOC, EnOD: std_logic;
  SIGNAL RdIA, RdIB, RdIC, RdID: std_logic;
  SIGNAL InA, InB, InC, InD: std_logic_vector(7 downto 0);
  SIGNAL OutA, OutB, OutC, OutD: std_logic_vector(7 downto 0) := (OTHERS => '0');
  SIGNAL Ram: RamArray := (OTHERS => (OTHERS => '0'));
  CONSTANT Rom: RomArray := (
$92      %s => "%s",
      OTHERS => "11111111" );

BEGIN
  -- The board holds the processor in reset until 16 clocks have passed.
  PROCESS (CK)
  BEGIN
    IF rising_edge(CK) THEN
      AutoReset <= '1' & AutoReset(15 downto 1);
    END IF;
  END PROCESS;
  CpuReset_n <= nRESET AND AutoReset(0);
  nRSOUT <= CpuReset_n;
  CKOUT <= CK;
  nINTA <= IntAck_n;
  nSYNC <= Sync_n;

  CPU: VEX8 PORT MAP ( CpuReset_n, CK, nINT, Sync_n, MemReq_n, IOReq_n, Read_n, Write_n, IntAck_n,
                       Addr, DataIn, DataOut, NRES, STEP, S0, S1, S2, S3, S4, Ni, R0, R1, R2, R3 );

  -- Memory: ROM below 8000h, RAM above.
  RomSel <= '1' WHEN MemReq_n = '0' AND Addr(15) = '0' ELSE '0';
  RamSel <= '1' WHEN MemReq_n = '0' AND Addr(15) = '1' ELSE '0';
  RomData <= Rom(to_integer(unsigned(Addr(14 downto 0)))) WHEN to_integer(unsigned(Addr(14 downto 0))) <= Rom'HIGH
              ELSE "11111111";
  RamData <= Ram(to_integer(unsigned(Addr(14 downto 0))));
  PROCESS (CK)
  BEGIN
    IF rising_edge(CK) THEN
      IF RamSel = '1' AND Write_n = '0' THEN
        Ram(to_integer(unsigned(Addr(14 downto 0)))) <= DataOut;
      END IF;
    END IF;
  END PROCESS;

  -- Ports: enabled by an I/O request at their address.
  EnIA <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_IA ELSE '0';
  EnIB <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_IB ELSE '0';
  EnIC <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_IC ELSE '0';
  EnID <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_ID ELSE '0';
  EnOA <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_OA ELSE '0';
  EnOB <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_OB ELSE '0';
  EnOC <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_OC ELSE '0';
  EnOD <= '1' WHEN IOReq_n = '0' AND Addr(7 downto 0) = Adr_OD ELSE '0';
  RdIA <= EnIA AND NOT Read_n;
  nRA <= NOT RdIA;
  RdIB <= EnIB AND NOT Read_n;
  nRB <= NOT RdIB;
  RdIC <= EnIC AND NOT Read_n;
  nRC <= NOT RdIC;
  RdID <= EnID AND NOT Read_n;
  nRD <= NOT RdID;
  nWA <= NOT (EnOA AND NOT Write_n);
  nWB <= NOT (EnOB AND NOT Write_n);
  nWC <= NOT (EnOC AND NOT Write_n);
  nWD <= NOT (EnOD AND NOT Write_n);
  InA <= IA7 & IA6 & IA5 & IA4 & IA3 & IA2 & IA1 & IA0;
  InB <= IB7 & IB6 & IB5 & IB4 & IB3 & IB2 & IB1 & IB0;
  InC <= IC7 & IC6 & IC5 & IC4 & IC3 & IC2 & IC1 & IC0;
  InD <= ID7 & ID6 & ID5 & ID4 & ID3 & ID2 & ID1 & ID0;
  PROCESS (CK, CpuReset_n)
  BEGIN
    IF CpuReset_n = '0' THEN
      OutA <= (OTHERS => '0');
      OutB <= (OTHERS => '0');
      OutC <= (OTHERS => '0');
      OutD <= (OTHERS => '0');
    ELSIF rising_edge(CK) THEN
      IF EnOA = '1' AND Write_n = '0' THEN OutA <= DataOut; END IF;
      IF EnOB = '1' AND Write_n = '0' THEN OutB <= DataOut; END IF;
      IF EnOC = '1' AND Write_n = '0' THEN OutC <= DataOut; END IF;
      IF EnOD = '1' AND Write_n = '0' THEN OutD <= DataOut; END IF;
    END IF;
  END PROCESS;
  OA0 <= OutA(0); OA1 <= OutA(1); OA2 <= OutA(2); OA3 <= OutA(3); OA4 <= OutA(4); OA5 <= OutA(5); OA6 <= OutA(6); OA7 <= OutA(7);
  OB0 <= OutB(0); OB1 <= OutB(1); OB2 <= OutB(2); OB3 <= OutB(3); OB4 <= OutB(4); OB5 <= OutB(5); OB6 <= OutB(6); OB7 <= OutB(7);
  OC0 <= OutC(0); OC1 <= OutC(1); OC2 <= OutC(2); OC3 <= OutC(3); OC4 <= OutC(4); OC5 <= OutC(5); OC6 <= OutC(6); OC7 <= OutC(7);
  OD0 <= OutD(0); OD1 <= OutD(1); OD2 <= OutD(2); OD3 <= OutD(3); OD4 <= OutD(4); OD5 <= OutD(5); OD6 <= OutD(6); OD7 <= OutD(7);

  -- Data into the processor: ROM, RAM, input ports A..D, else zero.
  DataIn <= RomData WHEN RomSel = '1' ELSE
            RamData WHEN RamSel = '1' ELSE
            InA WHEN RdIA = '1' ELSE
            InB WHEN RdIB = '1' ELSE
            InC WHEN RdIC = '1' ELSE
            InD WHEN RdID = '1' ELSE
            "00000000";
END structural;
