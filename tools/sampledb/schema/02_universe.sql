-- The stock universe: every code, the common-stock list, industries, samples, stock groups, renames and the
-- release calendar. Text columns take the database's default collation (Chinese_Taiwan_Stroke_CI_AS).

CREATE TABLE [dbo].[sysindicall] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    [上市上櫃] [nvarchar] (2) NULL,
    [英文名稱] [nvarchar] (100) NULL,
    CONSTRAINT [PK_sysindicall] PRIMARY KEY CLUSTERED ([股票代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysb001] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    [上市上櫃] [nvarchar] (2) NULL,
    [英文名稱] [nvarchar] (100) NULL,
    [類別] [nvarchar] (20) NULL,
    CONSTRAINT [PK_sysb001] PRIMARY KEY CLUSTERED ([股票代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa109] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [產業代號] [nvarchar] (10) NOT NULL,
    CONSTRAINT [PK_sysa109] PRIMARY KEY CLUSTERED ([股票代號] ASC, [產業代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa063] (
    [代號] [nvarchar] (20) NOT NULL,
    [名稱] [nvarchar] (50) NULL,
    CONSTRAINT [PK_sysa063] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa016] (
    [代號] [int] IDENTITY (1, 1) NOT NULL,
    [名稱] [nvarchar] (50) NULL,
    [上層ID] [int] NULL,
    CONSTRAINT [PK_sysa016] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa017] (
    [所屬ID] [int] NOT NULL,
    [股票代號] [nvarchar] (50) NOT NULL,
    CONSTRAINT [PK_sysa017] PRIMARY KEY CLUSTERED ([所屬ID] ASC, [股票代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysgroupmain] (
    [代號] [int] IDENTITY (1, 1) NOT NULL,
    [名稱] [nvarchar] (50) NULL,
    [上層ID] [int] NULL,
    CONSTRAINT [PK_sysgroupmain] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysgroupsecond] (
    [所屬ID] [int] NOT NULL,
    [股票代號] [nvarchar] (50) NOT NULL,
    CONSTRAINT [PK_sysgroupsecond] PRIMARY KEY CLUSTERED ([所屬ID] ASC, [股票代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa039] (
    [代號] [nvarchar] (20) NOT NULL,
    [名稱] [nvarchar] (100) NULL,
    [權限] [nvarchar] (20) NULL,
    [使用者名稱] [nvarchar] (50) NULL,
    [是否顯示] [int] NULL,
    [種類] [nvarchar] (10) NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa059] (
    [代號] [nvarchar] (20) NOT NULL,
    [名稱] [nvarchar] (50) NULL,
    [類別] [nvarchar] (20) NULL,
    [概念股] [nvarchar] (200) NULL,
    CONSTRAINT [PK_sysa059] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa225] (
    [股票代號] [nvarchar] (20) NOT NULL,
    [股票名稱] [nvarchar] (50) NULL,
    CONSTRAINT [PK_sysa225] PRIMARY KEY CLUSTERED ([股票代號] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa064] (
    [QvMenuID] [nvarchar] (20) NOT NULL,
    [次分類代號所屬qvmenuid] [nvarchar] (20) NULL,
    [對應欄位名稱] [nvarchar] (100) NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa066] (
    [所屬表格QvMenuId] [nvarchar] (20) NOT NULL,
    [舊欄位名稱] [nvarchar] (100) NOT NULL,
    [新欄位名稱] [nvarchar] (100) NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa067] (
    [舊表格名稱] [nvarchar] (100) NOT NULL,
    [新表格名稱] [nvarchar] (100) NULL,
    CONSTRAINT [PK_sysa067] PRIMARY KEY CLUSTERED ([舊表格名稱] ASC)
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysa187] (
    [QvMenuID] [nvarchar] (20) NOT NULL,
    [取得資料日期] [nvarchar] (4) NOT NULL,
    [西元年起] [int] NULL,
    [西元年迄] [int] NULL,
    [日期後資料月季年] [nvarchar] (2) NULL,
    [是否跨年] [bit] NULL
) ON [PRIMARY]
GO

CREATE TABLE [dbo].[sysb048] (
    [代號] [nvarchar] (20) NOT NULL,
    [名稱] [nvarchar] (50) NULL,
    CONSTRAINT [PK_sysb048] PRIMARY KEY CLUSTERED ([代號] ASC)
) ON [PRIMARY]
GO

-- Tables that are registered in the catalogue and hold a few rows only.
CREATE TABLE [dbo].[sysa024] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysa028] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysa040] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysa041] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysa056] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysb007] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysb011] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysb014] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysb015] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysb074] ([代號] [nvarchar] (20) NOT NULL, [名稱] [nvarchar] (50) NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm001] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm003] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm438] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
-- Hidden tables: in the catalogue, never nameable in a command.
CREATE TABLE [dbo].[sysm084] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm085] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm086] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm435] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
CREATE TABLE [dbo].[sysm436] ([股票代號] [nvarchar] (20) NOT NULL, [日期] [nvarchar] (8) NOT NULL, [數值] [float] NULL) ON [PRIMARY]
GO
