<#
.SYNOPSIS
Installs TessarnHelperService as an own-process Windows service and starts it.

.DESCRIPTION
Registers the executable with the service control manager under the name
TessarnHelperService (the only name it answers to) and starts it. Run from an
elevated PowerShell. The service then serves its Control API on
127.0.0.1:47890. Remove it with remove-service.ps1.

.PARAMETER BinaryPath
Path of TessarnHelperService.exe. Default: the file beside this script.

.PARAMETER StartType
Automatic (default) or Manual.

.PARAMETER NoStart
Install only; do not start the service.
#>
[CmdletBinding()]
param(
    [string]$BinaryPath = (Join-Path $PSScriptRoot 'TessarnHelperService.exe'),
    [ValidateSet('Automatic', 'Manual')]
    [string]$StartType = 'Automatic',
    [switch]$NoStart
)

$ErrorActionPreference = 'Stop'
$name = 'TessarnHelperService'

$identity = [Security.Principal.WindowsIdentity]::GetCurrent()
$principal = New-Object Security.Principal.WindowsPrincipal($identity)
if (-not $principal.IsInRole([Security.Principal.WindowsBuiltInRole]::Administrator)) {
    throw 'Installing a service needs an elevated PowerShell (Run as administrator).'
}

$binary = (Resolve-Path -LiteralPath $BinaryPath).ProviderPath
if (Get-Service -Name $name -ErrorAction SilentlyContinue) {
    throw "The service $name is already installed. Run remove-service.ps1 first."
}

# The image path is quoted so that a folder with spaces works.
New-Service -Name $name `
    -BinaryPathName ('"{0}"' -f $binary) `
    -DisplayName $name `
    -Description 'Starts one pinned program on request; Control API on 127.0.0.1:47890.' `
    -StartupType $StartType | Out-Null

if (-not $NoStart) {
    Start-Service -Name $name
}
Get-Service -Name $name
