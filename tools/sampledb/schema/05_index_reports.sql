-- Reports written by the portfolio index compilation, keyed by the index code (代號). They start empty;
-- the quarterly report (M145) is made from the column list of the quarterly statements in the generator.

-- Daily series of fixed-sample indices (B021).
CREATE TABLE [dbo].[sysindexcomp] (
    [日期] [nvarchar] (8) NOT NULL,
    [代號] [nvarchar] (20) NOT NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲跌] [float] NULL,
    [漲幅(%)] [float] NULL,
    [成交金額(百萬)] [float] NULL,
    [成交張數] [bigint] NULL,
    [總市值(百萬)] [float] NULL,
    [股本(百萬)] [float] NULL,
    [K(9)] [float] NULL,
    [D(9)] [float] NULL,
    [週K(9)] [float] NULL,
    [週D(9)] [float] NULL,
    [週漲幅(%)] [float] NULL,
    [月漲幅(%)] [float] NULL,
    [RSI(10)] [float] NULL,
    [週RSI(10)] [float] NULL,
    [DIF] [float] NULL,
    [MACD] [float] NULL,
    [Beta係數] [float] NULL,
    [標準差(240)] [float] NULL,
    [10漲數平均] [float] NULL,
    [10跌數平均] [float] NULL,
    [週10漲數平均] [float] NULL,
    [週10跌數平均] [float] NULL,
    [EMA12] [float] NULL,
    [EMA26] [float] NULL,
    [成交值比重(%)] [float] NULL,
    [相對大盤漲跌幅(%)] [float] NULL,
    CONSTRAINT [PK_sysindexcomp] PRIMARY KEY CLUSTERED ([日期] ASC, [代號] ASC)
) ON [PRIMARY]
GO

-- Daily series of dynamic-sample indices (B022).
CREATE TABLE [dbo].[sysindexcomp2] (
    [日期] [nvarchar] (8) NOT NULL,
    [代號] [nvarchar] (20) NOT NULL,
    [開盤價] [float] NULL,
    [最高價] [float] NULL,
    [最低價] [float] NULL,
    [收盤價] [float] NULL,
    [漲跌] [float] NULL,
    [漲幅(%)] [float] NULL,
    [符合檔數] [int] NULL,
    [符合代號] [ntext] NULL,
    [K(9)] [float] NULL,
    [D(9)] [float] NULL,
    [週K(9)] [float] NULL,
    [週D(9)] [float] NULL,
    [週漲幅(%)] [float] NULL,
    [月漲幅(%)] [float] NULL,
    [RSI(10)] [float] NULL,
    [週RSI(10)] [float] NULL,
    [DIF] [float] NULL,
    [MACD] [float] NULL,
    [Beta係數] [float] NULL,
    [標準差(240)] [float] NULL,
    [10漲數平均] [float] NULL,
    [10跌數平均] [float] NULL,
    [週10漲數平均] [float] NULL,
    [週10跌數平均] [float] NULL,
    [EMA12] [float] NULL,
    [EMA26] [float] NULL,
    [相對大盤漲跌幅(%)] [float] NULL,
    CONSTRAINT [PK_sysindexcomp2] PRIMARY KEY CLUSTERED ([日期] ASC, [代號] ASC)
) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]
GO

-- Monthly revenue and estimated earnings of an index (M144).
CREATE TABLE [dbo].[sysmndbsic] (
    [年月] [nvarchar] (6) NOT NULL,
    [代號] [nvarchar] (20) NOT NULL,
    [單月營收(百萬)] [float] NULL,
    [單月營收年成長(%)] [float] NULL,
    [單月營收月變動 (%)] [float] NULL,
    [累計營收(百萬)] [float] NULL,
    [累計營收成長(%)] [float] NULL,
    [預估年稅後盈餘(百萬)] [float] NULL,
    [預估盈餘比上月增減(%)] [float] NULL,
    [產業總股本(百萬)] [float] NULL,
    [產業總市值(百萬)] [float] NULL,
    [產業本益比(預估)] [float] NULL,
    [近四季稅後盈餘(百萬)] [float] NULL,
    [產業本益比(近四季)] [float] NULL,
    [IFRS近四季稅後盈餘(百萬)] [float] NULL,
    [IFRS產業本益比(近四季)] [float] NULL,
    CONSTRAINT [PK_sysmndbsic] PRIMARY KEY CLUSTERED ([年月] ASC, [代號] ASC)
) ON [PRIMARY]
GO

-- Daily chips of an index (M151).
CREATE TABLE [dbo].[sysdctcs] (
    [日期] [nvarchar] (8) NOT NULL,
    [代號] [nvarchar] (20) NOT NULL,
    [外資買賣超(張)] [int] NULL,
    [投信買賣超(張)] [int] NULL,
    [自營商買賣超(張)] [int] NULL,
    [三大法人買賣超(張)] [int] NULL,
    [外資買賣超金額(百萬)] [int] NULL,
    [投信買賣超金額(百萬)] [int] NULL,
    [自營商買賣超金額(百萬)] [int] NULL,
    [三大法人買賣超金額(百萬)] [int] NULL,
    [外資持股比率(%)] [real] NULL,
    [投信持股比率(%)] [real] NULL,
    [自營商持股比率(%)] [real] NULL,
    [資餘(張)] [int] NULL,
    [資增減(張)] [int] NULL,
    [融資比率(%)] [real] NULL,
    [券餘(張)] [int] NULL,
    [券增減(張)] [int] NULL,
    [融券比率(%)] [real] NULL,
    [資券相抵(張)] [int] NULL,
    [券資比(%)] [real] NULL,
    CONSTRAINT [PK_sysdctcs] PRIMARY KEY CLUSTERED ([日期] ASC, [代號] ASC)
) ON [PRIMARY]
GO
