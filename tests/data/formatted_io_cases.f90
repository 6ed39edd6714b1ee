! Reference cases for the formatted_io module, taken from gfortran's own run time.
!
! For output it prints, for every format the program uses (and a few more that exercise the
! descriptors in general), a table of values around each rounding and width limit, tiny and
! huge values, negative values, zeros, NaN and infinities, and what gfortran writes. For input
! it prints records and what gfortran reads from them with each input format, or ERR when the
! read fails (iostat /= 0).
!
! Line forms (one case a line, "#" starts a comment):
!   O <format>|<items>|[<text written>]
!   I <format>|[<record>]|<items read>      or   I <format>|[<record>]|ERR
! Items are separated by one blank: F:<hex bits of the REAL*4>, I:<decimal>, A:<hex bytes>.
!
! Made with, from the top folder of the repository:
!   gfortran -O0 -o /tmp/formatted_io_cases tests/data/formatted_io_cases.f90
!   /tmp/formatted_io_cases > tests/data/formatted_io_cases.txt
module cases
  implicit none
  integer(8) :: seed = 730_8
  integer, parameter :: dp = kind(1.0d0)
contains

  ! Park-Miller minimal standard generator: uniform in [0, 1), the same on every run.
  real(dp) function uniform()
    seed = mod(seed*48271_8, 2147483647_8)
    uniform = real(seed, dp)/2147483647.0_dp
  end function

  function hexReal(x) result(h)
    real, intent(in) :: x
    character(8) :: h
    write (h, '(z8.8)') transfer(x, 0)
  end function

  function hexText(s) result(h)
    character(*), intent(in) :: s
    character(:), allocatable :: h
    integer :: i
    character(2) :: b
    h = ''
    do i = 1, len(s)
      write (b, '(z2.2)') ichar(s(i:i))
      h = h//b
    end do
  end function

  function decimal(n) result(t)
    integer, intent(in) :: n
    character(:), allocatable :: t
    character(16) :: b
    write (b, '(i0)') n
    t = trim(b)
  end function

  ! The format with a "[" literal in front and a "]" behind, so that trailing blanks of the
  ! written text can be told apart from the padding of the internal file.
  function wrapped(fmt) result(w)
    character(*), intent(in) :: fmt
    character(:), allocatable :: w, f
    f = trim(adjustl(fmt))
    w = "('[',"//f(2:len(f) - 1)//",']')"
  end function

  subroutine emitOutput(fmt, items, buf)
    character(*), intent(in) :: fmt, items, buf
    integer :: last
    last = index(buf, ']', back=.true.)
    print '(a)', 'O '//fmt//'|'//items//'|'//buf(1:last)
  end subroutine

  subroutine outReal(fmt, x)
    character(*), intent(in) :: fmt
    real, intent(in) :: x
    character(200) :: buf
    write (buf, wrapped(fmt)) x
    call emitOutput(fmt, 'F:'//hexReal(x), buf)
  end subroutine

  subroutine outInt(fmt, n)
    character(*), intent(in) :: fmt
    integer, intent(in) :: n
    character(200) :: buf
    write (buf, wrapped(fmt)) n
    call emitOutput(fmt, 'I:'//decimal(n), buf)
  end subroutine

  subroutine outText(fmt, s)
    character(*), intent(in) :: fmt, s
    character(200) :: buf
    write (buf, wrapped(fmt)) s
    call emitOutput(fmt, 'A:'//hexText(s), buf)
  end subroutine

  subroutine outReals(fmt, x)
    character(*), intent(in) :: fmt
    real, intent(in) :: x(:)
    character(200) :: buf
    character(:), allocatable :: items
    integer :: i
    write (buf, wrapped(fmt)) x
    items = 'F:'//hexReal(x(1))
    do i = 2, size(x)
      items = items//' F:'//hexReal(x(i))
    end do
    call emitOutput(fmt, items, buf)
  end subroutine

  subroutine outInts(fmt, n)
    character(*), intent(in) :: fmt
    integer, intent(in) :: n(:)
    character(200) :: buf
    character(:), allocatable :: items
    integer :: i
    write (buf, wrapped(fmt)) n
    items = 'I:'//decimal(n(1))
    do i = 2, size(n)
      items = items//' I:'//decimal(n(i))
    end do
    call emitOutput(fmt, items, buf)
  end subroutine

  subroutine outIntsText(fmt, n, s)
    character(*), intent(in) :: fmt, s
    integer, intent(in) :: n(:)
    character(200) :: buf
    character(:), allocatable :: items
    integer :: i
    write (buf, wrapped(fmt)) n, s
    items = ''
    do i = 1, size(n)
      items = items//'I:'//decimal(n(i))//' '
    end do
    call emitOutput(fmt, items//'A:'//hexText(s), buf)
  end subroutine

  subroutine outTextInt(fmt, s, n)
    character(*), intent(in) :: fmt, s
    integer, intent(in) :: n
    character(200) :: buf
    write (buf, wrapped(fmt)) s, n
    call emitOutput(fmt, 'A:'//hexText(s)//' I:'//decimal(n), buf)
  end subroutine

  ! The float nearest to b, its two neighbours, and the nearest negated.
  subroutine around(fmt, b)
    character(*), intent(in) :: fmt
    real(dp), intent(in) :: b
    real :: x
    x = real(b)
    call outReal(fmt, nearest(x, -1.0))
    call outReal(fmt, x)
    call outReal(fmt, nearest(x, 1.0))
    call outReal(fmt, -x)
  end subroutine

  ! Values every real format is tried with: zeros, units, exact ties of the binary value,
  ! extremes, NaN and the infinities, and random values over the whole range.
  subroutine commonValues(fmt, count)
    character(*), intent(in) :: fmt
    integer, intent(in) :: count
    real, parameter :: fixed(30) = [0.0, 1.0, -1.0, 0.5, -0.5, 0.1, -0.1, 0.125, 0.375, &
                                    -0.625, 2.5, 3.5, -4.5, 0.25, 0.75, 1.125, 11.25, 112.5, &
                                    1125.0, 0.5625, 0.0625, 1.0625, 123.456, -123.456, &
                                    45.0, -179.95, 1.0e-20, -3.0e25, 7.0e-6, 12345.67]
    integer :: i
    real :: x
    do i = 1, min(count, size(fixed))
      call outReal(fmt, fixed(i))
    end do
    call outReal(fmt, -0.0)
    call outReal(fmt, huge(1.0))
    call outReal(fmt, -huge(1.0))
    call outReal(fmt, tiny(1.0))
    call outReal(fmt, transfer(1, 1.0))         ! smallest subnormal
    call outReal(fmt, -transfer(8388607, 1.0))  ! largest subnormal, negative
    call outReal(fmt, transfer(int(z'7FC00000'), 1.0))
    call outReal(fmt, transfer(int(z'7F800000'), 1.0))
    call outReal(fmt, transfer(int(z'FF800000'), 1.0))
    do i = 1, count/3
      ! mantissa in [1, 10), decade in [-6, 7), random sign
      x = real((1.0_dp + 9.0_dp*uniform())*10.0_dp**(floor(13*uniform()) - 6))
      if (uniform() < 0.5_dp) x = -x
      call outReal(fmt, x)
    end do
    do i = 1, count/6
      ! any finite bits
      x = transfer(int(floor(uniform()*2139095040.0_dp)), 1.0)
      if (uniform() < 0.5_dp) x = -x
      call outReal(fmt, x)
    end do
  end subroutine

  ! Fw.d with scale factor k: each rounding step 10**m - 0.5*10**-d from the smallest
  ! printable value up to the width limit, and a tie odd/2**(d+1) at the last decimal.
  subroutine sweepF(fmt, w, d, k, count)
    character(*), intent(in) :: fmt
    integer, intent(in) :: w, d, k, count
    integer :: m
    do m = -d, w - d - 1
      call around(fmt, (10.0_dp**m - 0.5_dp*10.0_dp**(-d))*10.0_dp**(-k))
    end do
    if (d <= 6) then
      call outReal(fmt, 3.0/2.0**(d + 1))
      call outReal(fmt, -5.0/2.0**(d + 1))
      call outReal(fmt, 7.0/2.0**(d + 1))
    end if
    call commonValues(fmt, count)
  end subroutine

  ! Ew.d with scale factor k: the carry into the next decade at the last significant digit.
  subroutine sweepE(fmt, d, k, count)
    character(*), intent(in) :: fmt
    integer, intent(in) :: d, k, count
    integer, parameter :: decades(6) = [-40, -5, -1, 0, 3, 38]
    integer :: i, digits
    digits = d + k
    if (k > 0) digits = d + 1
    do i = 1, size(decades)
      call around(fmt, 10.0_dp**decades(i)*(1.0_dp - 0.5_dp*10.0_dp**(-digits)))
    end do
    call commonValues(fmt, count)
  end subroutine

  ! Gw.d: the change from E to F editing near 0.1, each change of the number of decimals at
  ! 10**m, the change back to E editing at 10**d, and the carries E editing itself makes.
  subroutine sweepG(fmt, d, count)
    character(*), intent(in) :: fmt
    integer, intent(in) :: d, count
    integer :: m
    call around(fmt, 0.1_dp - 0.5_dp*10.0_dp**(-d - 1))
    do m = 0, d
      call around(fmt, 10.0_dp**m - 0.5_dp*10.0_dp**(m - d))
    end do
    call around(fmt, 0.01_dp*(1.0_dp - 0.5_dp*10.0_dp**(-d - 1)))
    call around(fmt, 10.0_dp**(d + 1)*(1.0_dp - 0.5_dp*10.0_dp**(-d - 1)))
    call commonValues(fmt, count)
  end subroutine

  subroutine sweepI(fmt)
    character(*), intent(in) :: fmt
    integer, parameter :: fixed(24) = [0, 1, -1, 7, -7, 9, 10, -9, -10, 42, 99, 100, -99, &
                                       -100, 999, 1000, -999, 9999, 10000, -9999, 99999, &
                                       100000, -10000, 1234567]
    integer :: i
    do i = 1, size(fixed)
      call outInt(fmt, fixed(i))
    end do
    call outInt(fmt, huge(0))
    call outInt(fmt, -huge(0) - 1)
    do i = 1, 4
      call outInt(fmt, floor((uniform() - 0.5_dp)*2.0e6_dp))
    end do
  end subroutine

  subroutine emitInput(fmt, rec, items)
    character(*), intent(in) :: fmt, rec, items
    print '(a)', 'I '//fmt//'|['//rec//']|'//items
  end subroutine

  subroutine inReal(fmt, rec)
    character(*), intent(in) :: fmt, rec
    real :: x
    integer :: ios
    read (rec, fmt, iostat=ios) x
    if (ios /= 0) then
      call emitInput(fmt, rec, 'ERR')
    else
      call emitInput(fmt, rec, 'F:'//hexReal(x))
    end if
  end subroutine

  subroutine inInt(fmt, rec)
    character(*), intent(in) :: fmt, rec
    integer :: n, ios
    read (rec, fmt, iostat=ios) n
    if (ios /= 0) then
      call emitInput(fmt, rec, 'ERR')
    else
      call emitInput(fmt, rec, 'I:'//decimal(n))
    end if
  end subroutine

  subroutine inInts(fmt, rec, count, withText)
    character(*), intent(in) :: fmt, rec
    integer, intent(in) :: count
    logical, intent(in) :: withText
    integer :: n(count), ios, i
    character(1) :: c
    character(:), allocatable :: items
    if (withText) then
      read (rec, fmt, iostat=ios) n, c
    else
      read (rec, fmt, iostat=ios) n
    end if
    if (ios /= 0) then
      call emitInput(fmt, rec, 'ERR')
      return
    end if
    items = 'I:'//decimal(n(1))
    do i = 2, count
      items = items//' I:'//decimal(n(i))
    end do
    if (withText) items = items//' A:'//hexText(c)
    call emitInput(fmt, rec, items)
  end subroutine

  ! Records for the real input formats: replies of the instrument, typed numbers, every
  ! exponent form, blanks inside and around, and fields that are not numbers.
  subroutine realRecords(fmt)
    character(*), intent(in) :: fmt
    call inReal(fmt, '1.25E3        ')
    call inReal(fmt, '45.0          ')
    call inReal(fmt, '9             ')
    call inReal(fmt, '              ')
    call inReal(fmt, '')
    call inReal(fmt, '-179.9')
    call inReal(fmt, '  +12.5   ')
    call inReal(fmt, '1.25+3')
    call inReal(fmt, '1.25-3')
    call inReal(fmt, '1.25D3')
    call inReal(fmt, '1.25d-3')
    call inReal(fmt, '1.25e+03')
    call inReal(fmt, '1.25E 3')
    call inReal(fmt, '1.25 E3')
    call inReal(fmt, '1 2 5')
    call inReal(fmt, ' 1.5    ')
    call inReal(fmt, '125E1')
    call inReal(fmt, '125')
    call inReal(fmt, '-125')
    call inReal(fmt, '.5')
    call inReal(fmt, '-.5')
    call inReal(fmt, '5.')
    call inReal(fmt, '.')
    call inReal(fmt, '-')
    call inReal(fmt, '+')
    call inReal(fmt, 'E3')
    call inReal(fmt, '1E')
    call inReal(fmt, '1E+')
    call inReal(fmt, '1.2.3')
    call inReal(fmt, '1,5')
    call inReal(fmt, '12x')
    call inReal(fmt, 'abc')
    call inReal(fmt, '--1')
    call inReal(fmt, '1-')
    call inReal(fmt, '0.1')
    call inReal(fmt, '0.333333333333')
    call inReal(fmt, '16777217')
    call inReal(fmt, '16777219')
    call inReal(fmt, '3.4028235E38')
    call inReal(fmt, '3.4028236E38')
    call inReal(fmt, '1E39')
    call inReal(fmt, '-1E39')
    call inReal(fmt, '1E-39')
    call inReal(fmt, '1E-46')
    call inReal(fmt, '1.4E-45')
    call inReal(fmt, '0.0000000001')
    call inReal(fmt, '-0')
    call inReal(fmt, '-0.0E0')
    call inReal(fmt, '4.0E-06')
    call inReal(fmt, '-3.123E-07')
    call inReal(fmt, '100000.0')
    call inReal(fmt, '12345678901234')
    call inReal(fmt, '1.23456789012345678')
    call inReal(fmt, 'Inf')
    call inReal(fmt, '-Infinity')
    call inReal(fmt, ' NaN ')
    call inReal(fmt, 'nan')
    call inReal(fmt, 'infx')
    call inReal(fmt, '1.5Q2')
    call inReal(fmt, '1.5E3  ')
    call inReal(fmt, '1.5   E3')
    call inReal(fmt, '- 5')
    call inReal(fmt, '5 0 0')
    call inReal(fmt, '1.5E99999')
    call inReal(fmt, '1E2.5')
    call inReal(fmt, '1..5')
  end subroutine

  subroutine intRecords(fmt)
    character(*), intent(in) :: fmt
    call inInt(fmt, '9 ')
    call inInt(fmt, ' 9')
    call inInt(fmt, '12')
    call inInt(fmt, '  ')
    call inInt(fmt, '')
    call inInt(fmt, '1')
    call inInt(fmt, '-1')
    call inInt(fmt, '+1')
    call inInt(fmt, '-')
    call inInt(fmt, '+')
    call inInt(fmt, '1.')
    call inInt(fmt, 'x ')
    call inInt(fmt, '1x')
    call inInt(fmt, '1 2 3')
    call inInt(fmt, '123')
    call inInt(fmt, '-12345')
    call inInt(fmt, '1E2')
    call inInt(fmt, '2147483647')
    call inInt(fmt, '2147483648')
    call inInt(fmt, '-2147483648')
    call inInt(fmt, '-2147483649')
    call inInt(fmt, '99999999999')
    call inInt(fmt, '00042')
    call inInt(fmt, '- 4')
    call inInt(fmt, '4 -')
  end subroutine
end module

program formatted_io_cases
  use cases
  implicit none

  print '(a)', '# Reference cases for the formatted_io module, written by gfortran''s run time.'
  print '(a)', '# Made with, from the top folder of the repository:'
  print '(a)', '#   gfortran -O0 -o /tmp/formatted_io_cases tests/data/formatted_io_cases.f90'
  print '(a)', '#   /tmp/formatted_io_cases > tests/data/formatted_io_cases.txt'
  print '(a)', '# O <format>|<items>|[<text written>]'
  print '(a)', '# I <format>|[<record>]|<items read> or ERR'
  print '(a)', '# Items: F:<hex bits of the REAL*4> I:<decimal> A:<hex bytes>'

  ! --- output: fixed point -----------------------------------------------------------------
  call sweepF('(f7.2)', 7, 2, 0, 20)
  call sweepF('(f7.3)', 7, 3, 0, 20)
  call sweepF('(f6.1)', 6, 1, 0, 20)
  call sweepF('(f3.1)', 3, 1, 0, 20)
  call sweepF('(f4.2)', 4, 2, 0, 20)
  call sweepF('(f5.2)', 5, 2, 0, 20)
  call sweepF('(f6.3)', 6, 3, 0, 8)
  call sweepF('(f5.0)', 5, 0, 0, 8)
  call sweepF('(2p,f8.2)', 8, 2, 2, 8)
  call sweepF('(-1p,f8.2)', 8, 2, -1, 8)
  call sweepF('(f12.8)', 12, 8, 0, 8)
  call commonValues("('default =',f6.1)", 9)
  call commonValues('(f4.1  )', 12)
  call commonValues('(f1.0)', 6)
  call commonValues('(f2.0)', 6)
  call commonValues('(f2.1)', 6)
  call commonValues('(f8.0)', 12)
  call commonValues('(f45.0)', 12)

  ! --- output: exponent form ---------------------------------------------------------------
  call sweepE('(e10.3)', 3, 0, 20)
  call sweepE('(1pe10.3)', 3, 1, 20)
  call sweepE("(1p,'Origin =',e12.4)", 4, 1, 20)
  call sweepE("(1p,'a = ',e14.4)", 4, 1, 20)
  call sweepE("(1p,'X = ',e15.3,' sec')", 3, 1, 20)
  call sweepE("(1p,'Y = ',e15.5)", 5, 1, 20)
  call sweepE('(e12.4e3)', 4, 0, 8)
  call sweepE('(1p,e12.4e1)', 4, 1, 8)
  call sweepE('(-2p,e12.4)', 4, -2, 8)
  call sweepE('(3p,e12.4)', 4, 3, 8)
  call sweepE('(1p,d12.4)', 4, 1, 8)
  call commonValues(" (1P,'Ymin=',e12.4)", 9)
  call commonValues(" (1P,'Ymax=',e12.4)", 6)
  call commonValues("(1p,'b = ',e14.4)", 6)
  call commonValues('(e9.3)', 12)
  call commonValues('(e8.3)', 12)
  call commonValues('(1p,e8.3)', 12)
  call commonValues('(1p,e11.0)', 9)
  call commonValues('(5p,e12.4)', 6)
  call commonValues('(-3p,e12.4)', 6)

  ! --- output: general ---------------------------------------------------------------------
  call sweepG("(1p,g10.2,'sec/div')", 2, 20)
  call sweepG("('Time Axis = ',g10.2,'sec/div')", 2, 20)
  call commonValues("(1p,g10.2,'/div')", 6)
  call sweepG("(1p,'Offset =',g10.3)", 3, 20)
  call sweepG('(1p,g10.4)', 4, 20)
  call sweepG("(1p,'Y min = ',g11.3)", 3, 20)
  call sweepG('(g12.4e3)', 4, 8)
  call sweepG('(2p,g12.4)', 4, 8)
  call sweepG('(g10.1)', 1, 8)
  call sweepG('(g15.7)', 7, 8)
  call commonValues('(g7.2)', 12)
  call commonValues('(g5.1)', 12)

  ! --- output: integers, texts, groups and lists -------------------------------------------
  call sweepI('(i1  )')
  call sweepI('(i2)')
  call sweepI('(i3)')
  call sweepI('(i4  )')
  call sweepI('(i5)')
  call sweepI('(i7  )')
  call sweepI('(i11)')
  call sweepI('(i5.3)')
  call sweepI('(i4.0)')
  call sweepI('(i3.3)')
  call outIntsText('(4i5,a1)', [1, 0, 0, 0], 'C')
  call outIntsText('(4i5,a1)', [2, 0, 64 + 10, 32 + 10], 'A')
  call outIntsText('(4i5,a1)', [3, 21, 94, 62], 'D')
  call outIntsText('(4i5,a1)', [-1, 99999, 100000, -9999], 'B')
  call outInts('(4i5)', [49152, 696, 0, 0])
  call outInts('(4i5)', [49152, 696, 737, 1])
  call outInts('(5i5)', [0, 15, 10, 11, 14])
  call outInts('(5i5)', [0, 1, 1, 1, 1])
  call outInts('(2(i3,","),i2)', [1, 22, 33])
  call outInts("(i2,2x,i2,';',3x)", [7, -8])
  call outReals('(1p,2e12.4)', [1.0, -2.5e-7])
  call outReals('(f6.2,1x,1pe10.3,0p,f6.2)', [1.5, 1.5, 1.5])
  call outReals('(1p,g10.2,g10.2,0p,g10.2)', [0.5, 5.0e3, 5.0e3])
  call outText('(a)', 'Volts')
  call outText('(a1)', 'Volts')
  call outText('(a3)', 'Volts')
  call outText('(a8)', 'Volts')
  call outText("('>',a,'<')", ' x ')
  call outText('(3x,a3)', 'abc')
  call outText('(a,"q""uote")', 'do')
  call outText("(a,'it''s')", 'so ')
  call outTextInt("(a,'=',i3)", 'n', 42)
  call outTextInt("(1x,a2,i2)", 'ab', 5)

  ! --- input -------------------------------------------------------------------------------
  call realRecords('(bn,f14.0)')
  call realRecords('(bn,f10.0)')
  call realRecords('(bz,f10.0)')
  call realRecords('(f10.2)')
  call realRecords('(bn,f5.1)')
  call realRecords('(e14.0)')
  call realRecords('(2p,f10.0)')
  call inReal('(g10.0)', '1.25E3')
  call inReal('(d10.0)', '1.25D3')
  call inReal('(g10.3)', '12345')
  call inReal('(3x,f5.0)', 'abc1.5')
  call inReal('(3x,f5.0)', 'abc  1.5  9')
  call inReal('(f3.0)', '1.5E3')
  call inReal('(bz,f5.2)', '12   ')
  call intRecords('(bn,i2)')
  call intRecords('(bn,I2)')
  call intRecords('(i5)')
  call intRecords('(bz,i5)')
  call intRecords('(i11)')
  call intRecords('(1x,i3)')
  call inInts('(4i5,a1)', '    1    0    0    0C', 4, .true.)
  call inInts('(4i5,a1)', '    2    0   74   42A', 4, .true.)
  call inInts('(4i5,a1)', '    6    0    0    0', 4, .true.)
  call inInts('(4i5,a1)', '    1', 4, .true.)
  call inInts('(4i5,a1)', '1    0    0    0    C', 4, .true.)
  call inInts('(4i5,a1)', '    1    x    0    0C', 4, .true.)
  call inInts('(4i5,a1)', '    1    0    0    0CD', 4, .true.)
  call inInts('(4i5)', '49152  696    0    0', 4, .false.)
  call inInts('(4i5)', '49152  696  737    1', 4, .false.)
  call inInts('(4i5)', '49152  696  7.7    1', 4, .false.)
  call inInts('(5i5)', '    0   15   10   11   14', 5, .false.)
  call inInts('(5i5)', '    0    1    1    1    1', 5, .false.)
  call inInts('(5i5)', '    0    1', 5, .false.)
  call inInts('(5i5)', '0    1    1    1    1    ', 5, .false.)
end program
