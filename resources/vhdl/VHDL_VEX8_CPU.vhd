--------------------------------------------------------------------
-- VEX8 processor core: the instruction forms of the VEX8 set (a Z80
-- subset), one instruction at a time, each lasting its table T-states.
-- An instruction fetches its bytes one per clock from T1 on, reads its
-- memory operands, executes, then writes memory or transfers a port
-- byte, and waits for its last T-state.  Interrupts (INT_n low, enable
-- flip-flop set) push PC and continue at 0038h in 11 T-states.
--------------------------------------------------------------------
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;
USE ieee.numeric_std.ALL;

ENTITY VEX8 IS
  PORT( RESET_n, CLK, INT_n: IN std_logic;
        SYNC_n, MEMREQ_n, IOREQ_n, READ_n, WRITE_n, INTACK_n: OUT std_logic;
        Addr: OUT std_logic_vector(15 downto 0);
        DataIn: IN std_logic_vector(7 downto 0);
        DataOut: OUT std_logic_vector(7 downto 0);
        oRes_n, oStepSync: OUT std_logic;
        S0, S1, S2, S3, S4, Ni: IN std_logic;
        R0, R1, R2, R3: OUT std_logic );
END VEX8;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF VEX8 IS
  COMPONENT VEX8_MCode IS
    PORT( B0, B1, B3: IN std_logic_vector(7 downto 0);
          TStates, TTaken: OUT integer RANGE 0 TO 31 );
  END COMPONENT;
  COMPONENT VEX8_Reg IS
    PORT( A, F, B, C, D, E, H, L: IN std_logic_vector(7 downto 0);
          PC, SP, IX, IY: IN std_logic_vector(15 downto 0);
          IFF: IN std_logic;
          Sel: IN std_logic_vector(4 downto 0);
          Ni: IN std_logic;
          R: OUT std_logic_vector(3 downto 0) );
  END COMPONENT;

  SUBTYPE TByte IS std_logic_vector(7 downto 0);
  SUBTYPE TWord IS std_logic_vector(15 downto 0);
  TYPE TRegs IS ARRAY (0 TO 7) OF TByte;  -- B C D E H L - A (the Z80 register codes)
  TYPE TPhase IS (phIdle, phFetch, phRead, phWrite, phIoWait, phIn, phOut, phIntAck, phWait);

  CONSTANT fS: integer := 7;
  CONSTANT fZ: integer := 6;
  CONSTANT fH: integer := 4;
  CONSTANT fPV: integer := 2;
  CONSTANT fN: integer := 1;
  CONSTANT fC: integer := 0;

  -- S, Z and parity of a byte, the other flag bits 0.
  FUNCTION SZP(v: TByte) RETURN TByte IS
    VARIABLE f: TByte := (OTHERS => '0');
    VARIABLE p: std_logic := '1';
  BEGIN
    FOR i IN 0 TO 7 LOOP
      p := p XOR v(i);
    END LOOP;
    f(fS) := v(7);
    IF v = x"00" THEN f(fZ) := '1'; END IF;
    f(fPV) := p;
    RETURN f;
  END SZP;

  FUNCTION SZ(v: TByte) RETURN TByte IS
    VARIABLE f: TByte := (OTHERS => '0');
  BEGIN
    f(fS) := v(7);
    IF v = x"00" THEN f(fZ) := '1'; END IF;
    RETURN f;
  END SZ;

  FUNCTION Bit1(c: std_logic; w: natural) RETURN unsigned IS
    VARIABLE u: unsigned(w - 1 downto 0) := (OTHERS => '0');
  BEGIN
    u(0) := c;
    RETURN u;
  END Bit1;

  -- 8-bit addition and subtraction: result in bits 15..8, flags in 7..0.
  FUNCTION Add8(a, b: TByte; c: std_logic) RETURN TWord IS
    VARIABLE s: unsigned(8 downto 0);
    VARIABLE h: unsigned(4 downto 0);
    VARIABLE r, f: TByte;
  BEGIN
    s := unsigned('0' & a) + unsigned('0' & b) + Bit1(c, 9);
    h := unsigned('0' & a(3 downto 0)) + unsigned('0' & b(3 downto 0)) + Bit1(c, 5);
    r := std_logic_vector(s(7 downto 0));
    f := SZ(r);
    f(fH) := h(4);
    f(fC) := s(8);
    f(fPV) := (NOT (a(7) XOR b(7))) AND (a(7) XOR r(7));
    RETURN r & f;
  END Add8;

  FUNCTION Sub8(a, b: TByte; c: std_logic) RETURN TWord IS
    VARIABLE s: unsigned(8 downto 0);
    VARIABLE h: unsigned(4 downto 0);
    VARIABLE r, f: TByte;
  BEGIN
    s := unsigned('0' & a) - unsigned('0' & b) - Bit1(c, 9);
    h := unsigned('0' & a(3 downto 0)) - unsigned('0' & b(3 downto 0)) - Bit1(c, 5);
    r := std_logic_vector(s(7 downto 0));
    f := SZ(r);
    f(fN) := '1';
    f(fH) := h(4);
    f(fC) := s(8);
    f(fPV) := (a(7) XOR b(7)) AND (a(7) XOR r(7));
    RETURN r & f;
  END Sub8;

  -- 16-bit addition (ADD keeps S, Z, P/V; ADC sets them) and SBC: result
  -- in bits 23..8, flags in 7..0.
  FUNCTION Add16(a, b: TWord; c: std_logic; adc: boolean; oldF: TByte) RETURN std_logic_vector IS
    VARIABLE s: unsigned(16 downto 0);
    VARIABLE h: unsigned(12 downto 0);
    VARIABLE r: TWord;
    VARIABLE f: TByte := (OTHERS => '0');
  BEGIN
    s := unsigned('0' & a) + unsigned('0' & b) + Bit1(c, 17);
    h := unsigned('0' & a(11 downto 0)) + unsigned('0' & b(11 downto 0)) + Bit1(c, 13);
    r := std_logic_vector(s(15 downto 0));
    IF adc THEN
      f(fS) := r(15);
      IF r = x"0000" THEN f(fZ) := '1'; END IF;
      f(fPV) := (NOT (a(15) XOR b(15))) AND (a(15) XOR r(15));
    ELSE
      f(fS) := oldF(fS);
      f(fZ) := oldF(fZ);
      f(fPV) := oldF(fPV);
    END IF;
    f(fH) := h(12);
    f(fC) := s(16);
    RETURN r & f;
  END Add16;

  FUNCTION Sub16(a, b: TWord; c: std_logic) RETURN std_logic_vector IS
    VARIABLE s: unsigned(16 downto 0);
    VARIABLE h: unsigned(12 downto 0);
    VARIABLE r: TWord;
    VARIABLE f: TByte := (OTHERS => '0');
  BEGIN
    s := unsigned('0' & a) - unsigned('0' & b) - Bit1(c, 17);
    h := unsigned('0' & a(11 downto 0)) - unsigned('0' & b(11 downto 0)) - Bit1(c, 13);
    r := std_logic_vector(s(15 downto 0));
    f(fS) := r(15);
    IF r = x"0000" THEN f(fZ) := '1'; END IF;
    f(fPV) := (a(15) XOR b(15)) AND (a(15) XOR r(15));
    f(fN) := '1';
    f(fH) := h(12);
    f(fC) := s(16);
    RETURN r & f;
  END Sub16;

  -- Rotates and shifts (RLC RRC RL RR SLA SRA - SRL): result and carry out.
  FUNCTION Rotate(y: integer; v: TByte; cin: std_logic) RETURN std_logic_vector IS
  BEGIN
    CASE y IS
      WHEN 0 => RETURN v(6 downto 0) & v(7) & v(7);
      WHEN 1 => RETURN v(0) & v(7 downto 1) & v(0);
      WHEN 2 => RETURN v(6 downto 0) & cin & v(7);
      WHEN 3 => RETURN cin & v(7 downto 1) & v(0);
      WHEN 4 => RETURN v(6 downto 0) & '0' & v(7);
      WHEN 5 => RETURN v(7) & v(7 downto 1) & v(0);
      WHEN OTHERS => RETURN '0' & v(7 downto 1) & v(0);
    END CASE;
  END Rotate;

  FUNCTION Holds(cc: integer; f: TByte) RETURN boolean IS
  BEGIN
    CASE cc IS
      WHEN 0 => RETURN f(fZ) = '0';
      WHEN 1 => RETURN f(fZ) = '1';
      WHEN 2 => RETURN f(fC) = '0';
      WHEN 3 => RETURN f(fC) = '1';
      WHEN 4 => RETURN f(fPV) = '0';
      WHEN 5 => RETURN f(fPV) = '1';
      WHEN 6 => RETURN f(fS) = '0';
      WHEN OTHERS => RETURN f(fS) = '1';
    END CASE;
  END Holds;

  FUNCTION Plus(w: TWord; n: integer) RETURN TWord IS
  BEGIN
    RETURN std_logic_vector(unsigned(w) + to_unsigned(n mod 65536, 16));
  END Plus;

  -- Bytes of the instruction form that starts with v0, v1.
  FUNCTION LenOf(v0, v1: std_logic_vector(7 downto 0)) RETURN integer IS
  BEGIN
    CASE v0 IS
      WHEN x"CB" =>
        CASE v1 IS
          WHEN OTHERS => RETURN 2;
        END CASE;
      WHEN x"ED" =>
        CASE v1 IS
          WHEN x"43" | x"4B" | x"53" | x"5B" | x"63" | x"73" | x"7B" => RETURN 4;
          WHEN OTHERS => RETURN 2;
        END CASE;
      WHEN x"DD" | x"FD" =>
        IF v1 = x"CB" THEN RETURN 4; END IF;
        CASE v1 IS
          WHEN x"34" | x"35" | x"46" | x"4E" | x"56" | x"5E" | x"66" | x"6E" |
               x"70" | x"71" | x"72" | x"73" | x"74" | x"75" | x"77" | x"7E" |
               x"86" | x"8E" | x"96" | x"9E" | x"A6" | x"AE" | x"B6" | x"BE" => RETURN 3;
          WHEN x"21" | x"22" | x"2A" | x"36" => RETURN 4;
          WHEN OTHERS => RETURN 2;
        END CASE;
      WHEN OTHERS =>
        CASE v0 IS
          WHEN x"06" | x"0E" | x"16" | x"1E" | x"26" | x"2E" | x"36" | x"3E" |
               x"C6" | x"CE" | x"D3" | x"D6" | x"DB" | x"DE" | x"E6" | x"EE" |
               x"F6" | x"FE" => RETURN 2;
          WHEN x"01" | x"11" | x"21" | x"22" | x"2A" | x"31" | x"32" | x"3A" |
               x"C2" | x"C3" | x"C4" | x"CA" | x"CC" | x"CD" | x"D2" | x"D4" |
               x"DA" | x"DC" | x"E2" | x"E4" | x"EA" | x"EC" | x"F2" | x"F4" |
               x"FA" | x"FC" => RETURN 3;
          WHEN OTHERS => RETURN 1;
        END CASE;
    END CASE;
  END LenOf;

  SIGNAL Phase: TPhase := phIdle;
  SIGNAL TCount: integer RANGE 0 TO 31 := 0;
  SIGNAL InInterrupt: boolean := false;
  SIGNAL Op0, Op1, Op3: TByte := x"00";
  SIGNAL McT, McTT: integer RANGE 0 TO 31;
  SIGNAL RegA, RegF, RegB, RegC, RegD, RegE, RegH, RegL: TByte := x"00";
  SIGNAL RegPC, RegSP, RegIX, RegIY: TWord := x"0000";
  SIGNAL RegIFF: std_logic := '0';
  SIGNAL Sel: std_logic_vector(4 downto 0);
  SIGNAL ReadOut: std_logic_vector(3 downto 0);
BEGIN
  MC: VEX8_MCode PORT MAP ( Op0, Op1, Op3, McT, McTT );
  Sel <= S4 & S3 & S2 & S1 & S0;
  RG: VEX8_Reg PORT MAP ( RegA, RegF, RegB, RegC, RegD, RegE, RegH, RegL, RegPC, RegSP, RegIX, RegIY, RegIFF,
                          Sel, Ni, ReadOut );
  R0 <= ReadOut(0);
  R1 <= ReadOut(1);
  R2 <= ReadOut(2);
  R3 <= ReadOut(3);
  oRes_n <= RESET_n;
  oStepSync <= '1' WHEN TCount = 1 AND NOT InInterrupt AND Phase /= phIdle AND CLK = '0' ELSE '0';

  PROCESS (CLK, RESET_n)
    VARIABLE R: TRegs;
    VARIABLE F: TByte;
    VARIABLE PC, SP, IX, IY: TWord;
    VARIABLE IFF, Halted, EIPending: std_logic;
    VARIABLE b0, b1, b2, b3: TByte;
    VARIABLE Fetched, Needed, Limit, t: integer RANGE 0 TO 31;
    VARIABLE IntSeq, UseTaken, HLSet: boolean;
    VARIABLE Pre: integer RANGE 0 TO 6;  -- none, CB, ED, DD, FD, DD CB, FD CB
    VARIABLE op: TByte;
    VARIABLE x, y, z, p: integer RANGE 0 TO 7;
    VARIABLE q: std_logic;
    VARIABLE HL, M, nn, PCNext, wa0, wa1, ea, dw, tmp16: TWord;
    VARIABLE d0, d1, wd0, wd1, n, v, res: TByte;
    VARIABLE ReadCount, ReadsDone, WriteCount, WritesDone: integer RANGE 0 TO 2;
    VARIABLE Start, Exec, Taken: boolean;
    VARIABLE IOPort: TByte;
    VARIABLE IOReg: integer RANGE 0 TO 7;
    VARIABLE IOKind: integer RANGE 0 TO 3;  -- none, IN r,(C), IN A,(n), OUT
    VARIABLE alu: TWord;
    VARIABLE alu16: std_logic_vector(23 downto 0);
    VARIABLE rot: std_logic_vector(8 downto 0);
    VARIABLE Ph: TPhase;

    -- The 8-bit operand of register code i (6: the memory operand read).
    IMPURE FUNCTION GetR(i: integer) RETURN TByte IS
    BEGIN
      IF i = 6 THEN RETURN d0; END IF;
      RETURN R(i);
    END GetR;

    -- ADD ADC SUB SBC AND XOR OR CP of A with Operand.
    PROCEDURE Accumulate(kind: integer; operand: TByte) IS
      VARIABLE sum: TWord;
    BEGIN
      CASE kind IS
        WHEN 0 => sum := Add8(R(7), operand, '0');
        WHEN 1 => sum := Add8(R(7), operand, F(fC));
        WHEN 3 => sum := Sub8(R(7), operand, F(fC));
        WHEN 4 => sum := (R(7) AND operand) & (SZP(R(7) AND operand) OR x"10");
        WHEN 5 => sum := (R(7) XOR operand) & SZP(R(7) XOR operand);
        WHEN 6 => sum := (R(7) OR operand) & SZP(R(7) OR operand);
        WHEN OTHERS => sum := Sub8(R(7), operand, '0');
      END CASE;
      IF kind /= 7 THEN R(7) := sum(15 downto 8); END IF;
      F := sum(7 downto 0);
    END PROCEDURE;

    -- The registers as the debug read-out shows them.
    PROCEDURE ShowRegisters IS
    BEGIN
      RegA <= R(7);
      RegF <= F;
      RegB <= R(0);
      RegC <= R(1);
      RegD <= R(2);
      RegE <= R(3);
      RegH <= R(4);
      RegL <= R(5);
      RegPC <= PC;
      RegSP <= SP;
      RegIX <= IX;
      RegIY <= IY;
      RegIFF <= IFF;
    END PROCEDURE;

    FUNCTION GetPair(i: integer; regs: TRegs; hlx, sp16: TWord) RETURN TWord IS
    BEGIN
      CASE i IS
        WHEN 0 => RETURN regs(0) & regs(1);
        WHEN 1 => RETURN regs(2) & regs(3);
        WHEN 2 => RETURN hlx;
        WHEN OTHERS => RETURN sp16;
      END CASE;
    END GetPair;
  BEGIN
    IF RESET_n = '0' THEN
      R := (OTHERS => x"00");
      F := x"00";
      PC := x"0000";
      SP := x"0000";
      IX := x"0000";
      IY := x"0000";
      IFF := '0';
      Halted := '0';
      EIPending := '0';
      IntSeq := false;
      UseTaken := false;
      Ph := phIdle;
      Phase <= phIdle;
      TCount <= 0;
      InInterrupt <= false;
      SYNC_n <= '1';
      MEMREQ_n <= '1';
      IOREQ_n <= '1';
      READ_n <= '1';
      WRITE_n <= '1';
      INTACK_n <= '1';
      Addr <= x"0000";
      DataOut <= x"00";
      ShowRegisters;
    ELSIF rising_edge(CLK) THEN
      Start := false;
      Exec := false;
      IF IntSeq THEN
        Limit := 11;
      ELSIF UseTaken THEN
        Limit := McTT;
      ELSE
        Limit := McT;
      END IF;
      IF Ph = phIdle OR (Ph /= phFetch AND TCount >= Limit) THEN
        -- T1: an accepted interrupt, or the fetch of the instruction at PC.
        t := 1;
        SYNC_n <= '0';
        IF INT_n = '0' AND IFF = '1' THEN
          InInterrupt <= true;
          INTACK_n <= '0';
          IntSeq := true;
          MEMREQ_n <= '1';
          READ_n <= '1';
          WRITE_n <= '1';
          IOREQ_n <= '1';
          Ph := phIntAck;
        ELSE
          InInterrupt <= false;
          Addr <= PC;
          MEMREQ_n <= '0';
          READ_n <= '0';
          WRITE_n <= '1';
          IOREQ_n <= '1';
          Fetched := 0;
          Needed := 1;
          b0 := x"00";
          b1 := x"00";
          b2 := x"00";
          b3 := x"00";
          IntSeq := false;
          UseTaken := false;
          Ph := phFetch;
        END IF;
      ELSE
        t := TCount + 1;
        IF t = 4 THEN SYNC_n <= '1'; END IF;
        IF t = 6 THEN INTACK_n <= '1'; END IF;
        CASE Ph IS
          WHEN phFetch =>
            CASE Fetched IS
              WHEN 0 => b0 := DataIn;
              WHEN 1 => b1 := DataIn;
              WHEN 2 => b2 := DataIn;
              WHEN OTHERS => b3 := DataIn;
            END CASE;
            Fetched := Fetched + 1;
            IF Fetched = 1 THEN
              IF b0 = x"CB" OR b0 = x"ED" OR b0 = x"DD" OR b0 = x"FD" THEN
                Needed := 2;
              ELSE
                Needed := LenOf(b0, x"00");
              END IF;
            ELSE
              Needed := LenOf(b0, b1);
            END IF;
            IF Fetched < Needed THEN
              Addr <= Plus(PC, Fetched);
            ELSE
              MEMREQ_n <= '1';
              READ_n <= '1';
              Start := true;
            END IF;
          WHEN phRead =>
            IF ReadsDone = 0 THEN d0 := DataIn; ELSE d1 := DataIn; END IF;
            ReadsDone := ReadsDone + 1;
            IF ReadsDone < ReadCount THEN
              Addr <= Plus(ea, 1);
            ELSE
              MEMREQ_n <= '1';
              READ_n <= '1';
              Exec := true;
            END IF;
          WHEN phWrite =>
            WritesDone := WritesDone + 1;
            IF WritesDone < WriteCount THEN
              Addr <= wa1;
              DataOut <= wd1;
            ELSE
              MEMREQ_n <= '1';
              WRITE_n <= '1';
              Ph := phWait;
            END IF;
          WHEN phIn =>
            v := DataIn;
            IOREQ_n <= '1';
            READ_n <= '1';
            R(IOReg) := v;
            IF IOKind = 1 THEN
              F := (F AND x"12") OR SZP(v);
            END IF;
            Ph := phWait;
          WHEN phIoWait =>
            -- The port transfer comes late in the instruction, as in the
            -- emulator: an input is read two T-states before the end, an
            -- output written in the last T-state.
            IF IOKind = 3 AND t = Limit THEN
              Addr <= x"00" & IOPort;
              DataOut <= R(IOReg);
              IOREQ_n <= '0';
              WRITE_n <= '0';
              Ph := phOut;
            ELSIF IOKind /= 3 AND t = Limit - 2 THEN
              Addr <= x"00" & IOPort;
              IOREQ_n <= '0';
              READ_n <= '0';
              Ph := phIn;
            END IF;
          WHEN phIntAck =>
            -- The return address goes on the stack; PC takes 0038h.
            Halted := '0';
            IFF := '0';
            EIPending := '0';
            wa0 := Plus(SP, -1);
            wd0 := PC(15 downto 8);
            wa1 := Plus(SP, -2);
            wd1 := PC(7 downto 0);
            SP := wa1;
            PC := x"0038";
            WriteCount := 2;
            WritesDone := 0;
            Addr <= wa0;
            DataOut <= wd0;
            MEMREQ_n <= '0';
            WRITE_n <= '0';
            Ph := phWrite;
          WHEN phOut =>
            IOREQ_n <= '1';
            WRITE_n <= '1';
            Ph := phWait;
          WHEN OTHERS =>
            NULL;
        END CASE;
      END IF;

      IF Start THEN
        -- The instruction's bytes are in: its form, its memory operand.
        Pre := 0;
        op := b0;
        IF b0 = x"CB" THEN
          Pre := 1;
          op := b1;
        ELSIF b0 = x"ED" THEN
          Pre := 2;
          op := b1;
        ELSIF b0 = x"DD" OR b0 = x"FD" THEN
          IF b1 = x"CB" THEN
            op := b3;
            IF b0 = x"DD" THEN Pre := 5; ELSE Pre := 6; END IF;
          ELSE
            op := b1;
            IF b0 = x"DD" THEN Pre := 3; ELSE Pre := 4; END IF;
          END IF;
        END IF;
        x := to_integer(unsigned(op(7 downto 6)));
        y := to_integer(unsigned(op(5 downto 3)));
        z := to_integer(unsigned(op(2 downto 0)));
        p := to_integer(unsigned(op(5 downto 4)));
        q := op(3);
        PCNext := Plus(PC, Needed);
        IF Pre = 3 OR Pre = 5 THEN
          HL := IX;
        ELSIF Pre = 4 OR Pre = 6 THEN
          HL := IY;
        ELSE
          HL := R(4) & R(5);
        END IF;
        IF Pre >= 3 THEN
          M := std_logic_vector(unsigned(HL) + unsigned(resize(signed(b2), 16)));
          nn := b3 & b2;
          n := b3;
        ELSIF Pre = 2 THEN
          M := HL;
          nn := b3 & b2;
          n := b2;
        ELSE
          M := HL;
          nn := b2 & b1;
          n := b1;
        END IF;
        ReadCount := 0;
        ReadsDone := 0;
        WriteCount := 0;
        WritesDone := 0;
        IOKind := 0;
        ea := M;
        IF Pre = 0 OR Pre = 3 OR Pre = 4 THEN
          IF (x = 1 AND z = 6 AND y /= 6) OR (x = 2 AND z = 6) OR (x = 0 AND (z = 4 OR z = 5) AND y = 6) THEN
            ReadCount := 1;
          ELSIF x = 0 AND z = 2 AND q = '1' THEN
            IF p = 0 THEN
              ea := R(0) & R(1);
              ReadCount := 1;
            ELSIF p = 1 THEN
              ea := R(2) & R(3);
              ReadCount := 1;
            ELSIF p = 2 THEN
              ea := nn;
              ReadCount := 2;
            ELSE
              ea := nn;
              ReadCount := 1;
            END IF;
          ELSIF x = 3 AND ((z = 0 AND Holds(y, F)) OR (z = 1 AND (q = '0' OR p = 0))) THEN
            ea := SP;
            ReadCount := 2;
          END IF;
        ELSIF Pre = 1 OR Pre >= 5 THEN
          IF z = 6 OR Pre >= 5 THEN ReadCount := 1; END IF;
        ELSIF Pre = 2 THEN
          IF x = 1 AND z = 3 AND q = '1' THEN
            ea := nn;
            ReadCount := 2;
          ELSIF op = x"67" OR op = x"6F" THEN
            ReadCount := 1;
          END IF;
        END IF;
        IF ReadCount > 0 THEN
          Addr <= ea;
          MEMREQ_n <= '0';
          READ_n <= '0';
          Ph := phRead;
        ELSE
          Exec := true;
        END IF;
      END IF;

      IF Exec THEN
        IF EIPending = '1' THEN
          EIPending := '0';
          IFF := '1';
        END IF;
        dw := d1 & d0;
        HLSet := false;
        PC := PCNext;
        Ph := phWait;
        IF Pre = 0 OR Pre = 3 OR Pre = 4 THEN
          CASE x IS
            WHEN 0 =>
              CASE z IS
                WHEN 1 =>
                  IF q = '0' THEN
                    CASE p IS
                      WHEN 0 => R(0) := nn(15 downto 8); R(1) := nn(7 downto 0);
                      WHEN 1 => R(2) := nn(15 downto 8); R(3) := nn(7 downto 0);
                      WHEN 2 => HL := nn; HLSet := true;
                      WHEN OTHERS => SP := nn;
                    END CASE;
                  ELSE
                    alu16 := Add16(HL, GetPair(p, R, HL, SP), '0', false, F);
                    HL := alu16(23 downto 8);
                    HLSet := true;
                    F := alu16(7 downto 0);
                  END IF;
                WHEN 2 =>
                  IF q = '0' THEN
                    WriteCount := 1;
                    wd0 := R(7);
                    CASE p IS
                      WHEN 0 => wa0 := R(0) & R(1);
                      WHEN 1 => wa0 := R(2) & R(3);
                      WHEN 2 => wa0 := nn; wd0 := HL(7 downto 0); wa1 := Plus(nn, 1); wd1 := HL(15 downto 8);
                                WriteCount := 2;
                      WHEN OTHERS => wa0 := nn;
                    END CASE;
                  ELSIF p = 2 THEN
                    HL := dw; HLSet := true;
                  ELSE
                    R(7) := d0;
                  END IF;
                WHEN 3 =>
                  IF q = '0' THEN
                    tmp16 := Plus(GetPair(p, R, HL, SP), 1);
                  ELSE
                    tmp16 := Plus(GetPair(p, R, HL, SP), -1);
                  END IF;
                  CASE p IS
                    WHEN 0 => R(0) := tmp16(15 downto 8); R(1) := tmp16(7 downto 0);
                    WHEN 1 => R(2) := tmp16(15 downto 8); R(3) := tmp16(7 downto 0);
                    WHEN 2 => HL := tmp16; HLSet := true;
                    WHEN OTHERS => SP := tmp16;
                  END CASE;
                WHEN 4 | 5 =>
                  v := GetR(y);
                  IF z = 4 THEN
                    res := std_logic_vector(unsigned(v) + 1);
                    F := (F AND x"01") OR SZ(res);
                    IF v(3 downto 0) = "1111" THEN F(fH) := '1'; END IF;
                    IF v = x"7F" THEN F(fPV) := '1'; END IF;
                  ELSE
                    res := std_logic_vector(unsigned(v) - 1);
                    F := (F AND x"01") OR SZ(res);
                    F(fN) := '1';
                    IF v(3 downto 0) = "0000" THEN F(fH) := '1'; END IF;
                    IF v = x"80" THEN F(fPV) := '1'; END IF;
                  END IF;
                  IF y = 6 THEN
                    WriteCount := 1;
                    wa0 := M;
                    wd0 := res;
                  ELSE
                    R(y) := res;
                  END IF;
                WHEN 6 =>
                  IF y = 6 THEN
                    WriteCount := 1;
                    wa0 := M;
                    wd0 := n;
                  ELSE
                    R(y) := n;
                  END IF;
                WHEN 7 =>
                  CASE y IS
                    WHEN 0 | 1 | 2 | 3 =>
                      rot := Rotate(y, R(7), F(fC));
                      R(7) := rot(8 downto 1);
                      F := (F AND x"C4") OR ("0000000" & rot(0));
                    WHEN 5 =>
                      R(7) := NOT R(7);
                      F(fH) := '1';
                      F(fN) := '1';
                    WHEN 6 =>
                      F := (F AND x"C4") OR x"01";
                    WHEN 7 =>
                      F := (F AND x"C4") OR ("0000000" & NOT F(fC));
                    WHEN OTHERS =>
                      NULL;
                  END CASE;
                WHEN OTHERS =>
                  NULL;
              END CASE;
            WHEN 1 =>
              IF y = 6 AND z = 6 THEN
                Halted := '1';
                PC := Plus(PCNext, -Needed);
              ELSIF y = 6 THEN
                WriteCount := 1;
                wa0 := M;
                wd0 := R(z);
              ELSE
                R(y) := GetR(z);
              END IF;
            WHEN 2 =>
              Accumulate(y, GetR(z));
            WHEN OTHERS =>
              CASE z IS
                WHEN 0 =>
                  Taken := Holds(y, F);
                  IF Taken THEN
                    PC := dw;
                    SP := Plus(SP, 2);
                    UseTaken := true;
                  END IF;
                WHEN 1 =>
                  IF q = '0' THEN
                    CASE p IS
                      WHEN 0 => R(0) := d1; R(1) := d0;
                      WHEN 1 => R(2) := d1; R(3) := d0;
                      WHEN 2 => HL := dw; HLSet := true;
                      WHEN OTHERS => R(7) := d1; F := d0;
                    END CASE;
                    SP := Plus(SP, 2);
                  ELSIF p = 0 THEN
                    PC := dw;
                    SP := Plus(SP, 2);
                  ELSIF p = 2 THEN
                    PC := HL;
                  ELSIF p = 3 THEN
                    SP := HL;
                  END IF;
                WHEN 2 =>
                  IF Holds(y, F) THEN PC := nn; END IF;
                WHEN 3 =>
                  CASE y IS
                    WHEN 0 => PC := nn;
                    WHEN 2 => IOKind := 3; IOPort := n; IOReg := 7;
                    WHEN 3 => IOKind := 2; IOPort := n; IOReg := 7;
                    WHEN 6 => IFF := '0'; EIPending := '0';
                    WHEN 7 => EIPending := '1';
                    WHEN OTHERS => NULL;
                  END CASE;
                WHEN 4 | 5 | 7 =>
                  IF z = 5 AND q = '0' THEN
                    -- PUSH
                    CASE p IS
                      WHEN 0 => tmp16 := R(0) & R(1);
                      WHEN 1 => tmp16 := R(2) & R(3);
                      WHEN 2 => tmp16 := HL;
                      WHEN OTHERS => tmp16 := R(7) & F;
                    END CASE;
                    Taken := true;
                  ELSIF z = 7 OR (z = 5 AND p = 0) OR (z = 4 AND Holds(y, F)) THEN
                    -- CALL and RST
                    tmp16 := PCNext;
                    Taken := true;
                    IF z = 7 THEN
                      PC := "0000000000" & op(5 downto 3) & "000";
                    ELSE
                      PC := nn;
                    END IF;
                    IF z = 4 THEN UseTaken := true; END IF;
                  ELSE
                    Taken := false;
                  END IF;
                  IF Taken THEN
                    wa0 := Plus(SP, -1);
                    wd0 := tmp16(15 downto 8);
                    wa1 := Plus(SP, -2);
                    wd1 := tmp16(7 downto 0);
                    SP := wa1;
                    WriteCount := 2;
                  END IF;
                WHEN OTHERS =>
                  Accumulate(y, n);
              END CASE;
          END CASE;
          IF HLSet THEN
            IF Pre = 3 THEN
              IX := HL;
            ELSIF Pre = 4 THEN
              IY := HL;
            ELSE
              R(4) := HL(15 downto 8);
              R(5) := HL(7 downto 0);
            END IF;
          END IF;
        ELSIF Pre = 1 OR Pre >= 5 THEN
          IF Pre >= 5 THEN z := 6; END IF;
          v := GetR(z);
          CASE x IS
            WHEN 0 =>
              rot := Rotate(y, v, F(fC));
              res := rot(8 downto 1);
              F := SZP(res) OR ("0000000" & rot(0));
            WHEN 1 =>
              F := (F AND x"01") OR x"10";
              IF v(y) = '0' THEN F(fZ) := '1'; END IF;
              res := v;
            WHEN 2 =>
              res := v;
              res(y) := '0';
            WHEN OTHERS =>
              res := v;
              res(y) := '1';
          END CASE;
          IF x /= 1 THEN
            IF z = 6 THEN
              WriteCount := 1;
              wa0 := M;
              wd0 := res;
            ELSE
              R(z) := res;
            END IF;
          END IF;
        ELSE
          -- ED forms
          IF op = x"44" THEN
            alu := Sub8(x"00", R(7), '0');
            R(7) := alu(15 downto 8);
            F := alu(7 downto 0);
          ELSIF op = x"67" OR op = x"6F" THEN
            IF op = x"6F" THEN
              wd0 := d0(3 downto 0) & R(7)(3 downto 0);
              R(7) := R(7)(7 downto 4) & d0(7 downto 4);
            ELSE
              wd0 := R(7)(3 downto 0) & d0(7 downto 4);
              R(7) := R(7)(7 downto 4) & d0(3 downto 0);
            END IF;
            F := (F AND x"01") OR SZP(R(7));
            WriteCount := 1;
            wa0 := HL;
          ELSIF x = 1 THEN
            CASE z IS
              WHEN 0 => IOKind := 1; IOPort := R(1); IOReg := y;
              WHEN 1 => IOKind := 3; IOPort := R(1); IOReg := y;
              WHEN 2 =>
                IF q = '0' THEN
                  alu16 := Sub16(HL, GetPair(p, R, HL, SP), F(fC));
                ELSE
                  alu16 := Add16(HL, GetPair(p, R, HL, SP), F(fC), true, F);
                END IF;
                R(4) := alu16(23 downto 16);
                R(5) := alu16(15 downto 8);
                F := alu16(7 downto 0);
              WHEN 3 =>
                IF q = '0' THEN
                  tmp16 := GetPair(p, R, HL, SP);
                  WriteCount := 2;
                  wa0 := nn;
                  wd0 := tmp16(7 downto 0);
                  wa1 := Plus(nn, 1);
                  wd1 := tmp16(15 downto 8);
                ELSE
                  CASE p IS
                    WHEN 0 => R(0) := d1; R(1) := d0;
                    WHEN 1 => R(2) := d1; R(3) := d0;
                    WHEN 2 => R(4) := d1; R(5) := d0;
                    WHEN OTHERS => SP := dw;
                  END CASE;
                END IF;
              WHEN OTHERS =>
                NULL;
            END CASE;
          END IF;
        END IF;

        IF WriteCount > 0 THEN
          Addr <= wa0;
          DataOut <= wd0;
          MEMREQ_n <= '0';
          WRITE_n <= '0';
          Ph := phWrite;
        ELSIF IOKind /= 0 THEN
          Ph := phIoWait;
        END IF;
      END IF;

      Phase <= Ph;
      TCount <= t;
      Op0 <= b0;
      Op1 <= b1;
      Op3 <= b3;
      ShowRegisters;
    END IF;
  END PROCESS;
END behavioral;

--------------------------------------------------------------------
-- VEX8 instruction timing: the T-states of the instruction form
-- whose bytes 0, 1 and 3 are given (a conditional CALL or RET lasts
-- TTaken when its condition holds).
--------------------------------------------------------------------
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY VEX8_MCode IS
  PORT( B0, B1, B3: IN std_logic_vector(7 downto 0);
        TStates, TTaken: OUT integer RANGE 0 TO 31 );
END VEX8_MCode;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF VEX8_MCode IS
  FUNCTION TStatesOf(v0, v1, v3: std_logic_vector(7 downto 0)) RETURN integer IS
  BEGIN
    CASE v0 IS
      WHEN x"CB" =>
        CASE v1 IS
          WHEN x"00" | x"01" | x"02" | x"03" | x"04" | x"05" | x"07" | x"08" |
               x"09" | x"0A" | x"0B" | x"0C" | x"0D" | x"0F" | x"10" | x"11" |
               x"12" | x"13" | x"14" | x"15" | x"17" | x"18" | x"19" | x"1A" |
               x"1B" | x"1C" | x"1D" | x"1F" | x"20" | x"21" | x"22" | x"23" |
               x"24" | x"25" | x"27" | x"28" | x"29" | x"2A" | x"2B" | x"2C" |
               x"2D" | x"2F" | x"38" | x"39" | x"3A" | x"3B" | x"3C" | x"3D" |
               x"3F" | x"40" | x"41" | x"42" | x"43" | x"44" | x"45" | x"47" |
               x"48" | x"49" | x"4A" | x"4B" | x"4C" | x"4D" | x"4F" | x"50" |
               x"51" | x"52" | x"53" | x"54" | x"55" | x"57" | x"58" | x"59" |
               x"5A" | x"5B" | x"5C" | x"5D" | x"5F" | x"60" | x"61" | x"62" |
               x"63" | x"64" | x"65" | x"67" | x"68" | x"69" | x"6A" | x"6B" |
               x"6C" | x"6D" | x"6F" | x"70" | x"71" | x"72" | x"73" | x"74" |
               x"75" | x"77" | x"78" | x"79" | x"7A" | x"7B" | x"7C" | x"7D" |
               x"7F" | x"80" | x"81" | x"82" | x"83" | x"84" | x"85" | x"87" |
               x"88" | x"89" | x"8A" | x"8B" | x"8C" | x"8D" | x"8F" | x"90" |
               x"91" | x"92" | x"93" | x"94" | x"95" | x"97" | x"98" | x"99" |
               x"9A" | x"9B" | x"9C" | x"9D" | x"9F" | x"A0" | x"A1" | x"A2" |
               x"A3" | x"A4" | x"A5" | x"A7" | x"A8" | x"A9" | x"AA" | x"AB" |
               x"AC" | x"AD" | x"AF" | x"B0" | x"B1" | x"B2" | x"B3" | x"B4" |
               x"B5" | x"B7" | x"B8" | x"B9" | x"BA" | x"BB" | x"BC" | x"BD" |
               x"BF" | x"C0" | x"C1" | x"C2" | x"C3" | x"C4" | x"C5" | x"C7" |
               x"C8" | x"C9" | x"CA" | x"CB" | x"CC" | x"CD" | x"CF" | x"D0" |
               x"D1" | x"D2" | x"D3" | x"D4" | x"D5" | x"D7" | x"D8" | x"D9" |
               x"DA" | x"DB" | x"DC" | x"DD" | x"DF" | x"E0" | x"E1" | x"E2" |
               x"E3" | x"E4" | x"E5" | x"E7" | x"E8" | x"E9" | x"EA" | x"EB" |
               x"EC" | x"ED" | x"EF" | x"F0" | x"F1" | x"F2" | x"F3" | x"F4" |
               x"F5" | x"F7" | x"F8" | x"F9" | x"FA" | x"FB" | x"FC" | x"FD" |
               x"FF" => RETURN 8;
          WHEN x"46" | x"4E" | x"56" | x"5E" | x"66" | x"6E" | x"76" | x"7E" => RETURN 12;
          WHEN x"06" | x"0E" | x"16" | x"1E" | x"26" | x"2E" | x"3E" | x"86" |
               x"8E" | x"96" | x"9E" | x"A6" | x"AE" | x"B6" | x"BE" | x"C6" |
               x"CE" | x"D6" | x"DE" | x"E6" | x"EE" | x"F6" | x"FE" => RETURN 15;
          WHEN OTHERS => RETURN 4;
        END CASE;
      WHEN x"ED" =>
        CASE v1 IS
          WHEN x"44" => RETURN 8;
          WHEN x"40" | x"41" | x"48" | x"49" | x"50" | x"51" | x"58" | x"59" |
               x"60" | x"61" | x"68" | x"69" | x"78" | x"79" => RETURN 12;
          WHEN x"42" | x"4A" | x"52" | x"5A" | x"62" | x"6A" | x"72" | x"7A" => RETURN 15;
          WHEN x"67" | x"6F" => RETURN 18;
          WHEN x"43" | x"4B" | x"53" | x"5B" | x"63" | x"73" | x"7B" => RETURN 20;
          WHEN OTHERS => RETURN 4;
        END CASE;
      WHEN x"DD" | x"FD" =>
        IF v1 = x"CB" THEN
          CASE v3 IS
            WHEN x"46" | x"4E" | x"56" | x"5E" | x"66" | x"6E" | x"76" | x"7E" => RETURN 20;
            WHEN x"06" | x"0E" | x"16" | x"1E" | x"26" | x"2E" | x"3E" | x"86" |
                 x"8E" | x"96" | x"9E" | x"A6" | x"AE" | x"B6" | x"BE" | x"C6" |
                 x"CE" | x"D6" | x"DE" | x"E6" | x"EE" | x"F6" | x"FE" => RETURN 23;
            WHEN OTHERS => RETURN 4;
          END CASE;
        END IF;
        CASE v1 IS
          WHEN x"E9" => RETURN 8;
          WHEN x"23" | x"2B" | x"F9" => RETURN 10;
          WHEN x"21" | x"E1" => RETURN 14;
          WHEN x"09" | x"19" | x"29" | x"39" | x"E5" => RETURN 15;
          WHEN x"36" | x"46" | x"4E" | x"56" | x"5E" | x"66" | x"6E" | x"70" |
               x"71" | x"72" | x"73" | x"74" | x"75" | x"77" | x"7E" | x"86" |
               x"8E" | x"96" | x"9E" | x"A6" | x"AE" | x"B6" | x"BE" => RETURN 19;
          WHEN x"22" | x"2A" => RETURN 20;
          WHEN x"34" | x"35" => RETURN 23;
          WHEN OTHERS => RETURN 4;
        END CASE;
      WHEN OTHERS =>
        CASE v0 IS
          WHEN x"C0" | x"C8" | x"D0" | x"D8" | x"E0" | x"E8" | x"F0" | x"F8" => RETURN 5;
          WHEN x"03" | x"0B" | x"13" | x"1B" | x"23" | x"2B" | x"33" | x"3B" |
               x"F9" => RETURN 6;
          WHEN x"02" | x"06" | x"0A" | x"0E" | x"12" | x"16" | x"1A" | x"1E" |
               x"26" | x"2E" | x"3E" | x"46" | x"4E" | x"56" | x"5E" | x"66" |
               x"6E" | x"70" | x"71" | x"72" | x"73" | x"74" | x"75" | x"77" |
               x"7E" | x"86" | x"8E" | x"96" | x"9E" | x"A6" | x"AE" | x"B6" |
               x"BE" | x"C6" | x"CE" | x"D6" | x"DE" | x"E6" | x"EE" | x"F6" |
               x"FE" => RETURN 7;
          WHEN x"01" | x"11" | x"21" | x"31" | x"36" | x"C1" | x"C2" | x"C3" |
               x"C4" | x"C9" | x"CA" | x"CC" | x"D1" | x"D2" | x"D4" | x"DA" |
               x"DC" | x"E1" | x"E2" | x"E4" | x"EA" | x"EC" | x"F1" | x"F2" |
               x"F4" | x"FA" | x"FC" => RETURN 10;
          WHEN x"09" | x"19" | x"29" | x"34" | x"35" | x"39" | x"C5" | x"C7" |
               x"CF" | x"D3" | x"D5" | x"D7" | x"DB" | x"DF" | x"E5" | x"E7" |
               x"EF" | x"F5" | x"F7" | x"FF" => RETURN 11;
          WHEN x"32" | x"3A" => RETURN 13;
          WHEN x"22" | x"2A" => RETURN 16;
          WHEN x"CD" => RETURN 17;
          WHEN OTHERS => RETURN 4;
        END CASE;
    END CASE;
  END TStatesOf;
  FUNCTION TakenOf(v0, v1, v3: std_logic_vector(7 downto 0)) RETURN integer IS
  BEGIN
    CASE v0 IS
      WHEN x"CB" =>
        CASE v1 IS
          WHEN OTHERS => RETURN 0;
        END CASE;
      WHEN x"ED" =>
        CASE v1 IS
          WHEN OTHERS => RETURN 0;
        END CASE;
      WHEN x"DD" | x"FD" =>
        IF v1 = x"CB" THEN
          CASE v3 IS
            WHEN OTHERS => RETURN 0;
          END CASE;
        END IF;
        CASE v1 IS
          WHEN OTHERS => RETURN 0;
        END CASE;
      WHEN OTHERS =>
        CASE v0 IS
          WHEN x"C0" | x"C8" | x"D0" | x"D8" | x"E0" | x"E8" | x"F0" | x"F8" => RETURN 11;
          WHEN x"C4" | x"CC" | x"D4" | x"DC" | x"E4" | x"EC" | x"F4" | x"FC" => RETURN 17;
          WHEN OTHERS => RETURN 0;
        END CASE;
    END CASE;
  END TakenOf;
BEGIN
  TStates <= TStatesOf(B0, B1, B3);
  TTaken <= TakenOf(B0, B1, B3);
END behavioral;

--------------------------------------------------------------------
-- VEX8 debug read-out: S4..S0 pick a register byte or flag, Ni its
-- nibble (0 bits 3..0, 1 bits 7..4).
--------------------------------------------------------------------
LIBRARY ieee;
USE ieee.std_logic_1164.ALL;

ENTITY VEX8_Reg IS
  PORT( A, F, B, C, D, E, H, L: IN std_logic_vector(7 downto 0);
        PC, SP, IX, IY: IN std_logic_vector(15 downto 0);
        IFF: IN std_logic;
        Sel: IN std_logic_vector(4 downto 0);
        Ni: IN std_logic;
        R: OUT std_logic_vector(3 downto 0) );
END VEX8_Reg;
--------------------------------------------------------------------
ARCHITECTURE behavioral OF VEX8_Reg IS
  SIGNAL Value: std_logic_vector(7 downto 0);
BEGIN
  WITH Sel SELECT Value <=
    PC(15 downto 8) WHEN "00000",
    PC(7 downto 0) WHEN "00001",
    SP(15 downto 8) WHEN "00010",
    SP(7 downto 0) WHEN "00011",
    A WHEN "00100",
    "0000000" & F(0) WHEN "00101",
    "0000000" & F(1) WHEN "00110",
    "0000000" & F(2) WHEN "00111",
    "0000000" & F(4) WHEN "01000",
    "0000000" & F(6) WHEN "01001",
    "0000000" & F(7) WHEN "01010",
    "0000000" & IFF WHEN "01011",
    B WHEN "10000",
    C WHEN "10001",
    D WHEN "10010",
    E WHEN "10011",
    H WHEN "10100",
    L WHEN "10101",
    IX(15 downto 8) WHEN "10110",
    IX(7 downto 0) WHEN "10111",
    IY(15 downto 8) WHEN "11110",
    IY(7 downto 0) WHEN "11111",
    "00000000" WHEN OTHERS;
  R <= Value(7 downto 4) WHEN Ni = '1' ELSE Value(3 downto 0);
END behavioral;
