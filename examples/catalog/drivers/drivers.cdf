<?xml version="1.0"?>
<?CDF VERSION="2.0"?>
<INSTALLATION>
<!-- Hidden drivers. The CAN driver exists for both processors, the serial driver
     for PPC4 only, the display driver for every processor of the PANEL2 device class. -->
<SOFTPKG NAME="{C47F1B93-2E6D-4C88-A1F0-5B39E7D21604}" VERSION="1.4" TYPE="HIDDEN">
	<TITLE>CAN Bus Driver</TITLE>
	<ABSTRACT>Driver for the two on-board CAN controllers.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/can-1.4-ppc4.drv" TARGET="/vtx-rt/drivers/can.drv" VERSION="1.4"/>
		<MERGEINI TARGET="/vtx-rt/config/can.ini">
[CAN0]
Bitrate=500000
[CAN1]
Bitrate=250000
		</MERGEINI>
	</IMPLEMENTATION>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="ARM7"/>
		<OS VALUE="Nimbus"><OSVERSION VALUE="11.0"/></OS>
		<CODEBASE FILENAME="files/can-1.4-arm7.drv" TARGET="/vtx-rt/drivers/can.drv" VERSION="1.4"/>
		<MERGEINI TARGET="/vtx-rt/config/can.ini">
[CAN0]
Bitrate=500000
[CAN1]
Bitrate=250000
		</MERGEINI>
	</IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="{5E92D0A8-7B14-4E3C-9F67-A2C81B4E0D05}" VERSION="2.1" TYPE="HIDDEN">
	<TITLE>Serial Driver</TITLE>
	<ABSTRACT>RS-232 and RS-485 ports.</ABSTRACT>
	<IMPLEMENTATION>
		<PROCESSOR VALUE="PPC4"/>
		<OS VALUE="Nimbus"/>
		<CODEBASE FILENAME="files/serial-2.1-ppc4.drv" TARGET="/vtx-rt/drivers/serial.drv" VERSION="2.1"/>
	</IMPLEMENTATION>
</SOFTPKG>
<SOFTPKG NAME="{A1B6F4C9-0D3E-45A7-8B21-E96C7D5F3206}" VERSION="1.0" TYPE="HIDDEN">
	<TITLE>Panel Display Driver</TITLE>
	<ABSTRACT>Frame buffer and touch input of operator panels.</ABSTRACT>
	<IMPLEMENTATION>
		<DEVICECLASS VALUE="PANEL2"/>
		<OS VALUE="Nimbus"/>
		<CODEBASE FILENAME="files/panel-1.0.drv" TARGET="/vtx-rt/drivers/panel.drv" VERSION="1.0"/>
	</IMPLEMENTATION>
</SOFTPKG>
</INSTALLATION>
